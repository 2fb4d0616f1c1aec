/*
 * Times the window's erase button on a fresh simulated device per run, against the device time
 * modelled from the calls that erase made.
 */
#include "bench/eeprom/Figures.h"

#include "bench/eeprom/BenchWindow.h"
#include "bench/support/ModelledTime.h"

#include <cstdio>
#include <string>

void ReportEraseFigure(int runs, uint32_t pageWriteMicroseconds) {
    std::vector<double> ratios, wallTimes;
    double modelled = 0;
    for (int run = 0; run < runs; ++run) {
        // The page-write time reaches the simulated device through this setting, so both the real
        // and the modelled time use the same figure.
        TBenchWindow window(false, {{"VORLIX_SIM_PAGE_WRITE_US", std::to_string(pageWriteMicroseconds)}});
        const double start = Now();
        window.ClickAndPaint("butErase");
        const double wall = Now() - start;
        // The modelled time is printed from the last run only.
        modelled = ModelledSeconds(window.Device(), pageWriteMicroseconds);
        wallTimes.push_back(wall);
        ratios.push_back(wall / modelled);
    }
    std::printf("default erase with verification, %u us per page written: wall %.4f s, modelled %.4f s, "
                "ratio %.4f (goal <= 1.05), median of %d\n",
                pageWriteMicroseconds, Median(wallTimes), modelled, Median(ratios), runs);
}
