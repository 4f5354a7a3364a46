/*
 * Draws the pages into a PDF file through PageRenderer, then looks at the file on disk and throws
 * when it is absent or empty.
 */
#include "report/PdfExport.h"

#include "report/PageRenderer.h"
#include "report/PreparedPages.h"

#include "data/Error.h"

#include <QFile>
#include <QPdfWriter>

namespace report {

void PdfExport::write(const PreparedPages& pages, const QString& path, const QString& title)
{
    {
        // The inner block destroys the writer, which closes the file, before the size is looked
        // at.
        QPdfWriter writer(path);
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("gestion"));
        // No margin: the pages place everything from the paper's corner.
        writer.setPageLayout(QPageLayout(pages.page.pageSize(), pages.page.orientation(), QMarginsF()));
        PageRenderer::drawPages(writer, pages, 1, pages.pageCount());
    }
    if (!QFile::exists(path) || QFile(path).size() == 0)
        throw data::Error(QStringLiteral("Impossible d'écrire le fichier %1").arg(path));
}

} // namespace report
