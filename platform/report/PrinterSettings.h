#pragma once

namespace report {

// What a report asks of the printer.
struct PrinterSettings {
    enum class PaperBin { ChosenByPrinter, Upper, Lower, Manual };

    int copies = 1;
    bool duplex = false;
    // Both 0: every page.
    int firstPage = 0;
    int lastPage = 0;
    PaperBin paperBin = PaperBin::ChosenByPrinter;
};

} // namespace report
