#pragma once

class QWidget;

// Makes assistive technology announce the main window as a window (a frame over AT-SPI),
// named by its title, rather than as the generic pane a plain top-level widget is.
void AnnounceAsWindow(QWidget *window);
