#pragma once

#include <QString>

namespace report {

class PreparedPages;

// Writes prepared pages into a PDF file, on the report's paper, with its fonts embedded.
class PdfExport {
public:
    // Throws data::Error when the file cannot be written.
    static void write(const PreparedPages& pages, const QString& path, const QString& title = {});
};

} // namespace report
