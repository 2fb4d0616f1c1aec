#pragma once

// Resource ids of the Windows programs, read by their resource scripts and by the code that
// loads the resources. Plain defines only: the resource compiler reads this file too.

// The program's icon group.
#define VORLIX_ICON_ID 1
