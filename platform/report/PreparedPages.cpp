/*
 * Keeps a report's pages in a PageStore behind a shared pointer, and writes them to a file or
 * reads them back. The store is made at the first append; copies share it until one of them is
 * added to, which then gets a store of its own. save and load handle one page at a time, so the
 * whole report is not unpacked at once. Both must go through the fields in the same order.
 */
#include "report/PreparedPages.h"

#include "report/PageStore_p.h"

#include "data/Error.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace report {

namespace {

// Written at the head of the file, so that another file or a later layout is refused.
constexpr quint32 magic = 0x52505047;  // "RPPG"
// To be raised with a change to what save writes: load refuses any other number instead of
// misreading the fields.
constexpr quint32 formatVersion = 1;

data::Error fileError(const QString& message, const QString& path)
{
    return data::Error(message.arg(path));
}

} // namespace

PreparedPages::PreparedPages(qint64 memoryBytes) : memoryBytes_(memoryBytes) {}

PreparedPages::~PreparedPages() = default;
PreparedPages::PreparedPages(const PreparedPages&) = default;
PreparedPages& PreparedPages::operator=(const PreparedPages&) = default;
PreparedPages::PreparedPages(PreparedPages&&) noexcept = default;
PreparedPages& PreparedPages::operator=(PreparedPages&&) noexcept = default;

int PreparedPages::pageCount() const { return store_ ? store_->pageCount() : 0; }

PreparedPage PreparedPages::pageAt(int index) const
{
    // Also stops a report without a store, whose count is 0, before the pointer is used.
    if (index < 0 || index >= pageCount())
        throw std::out_of_range("no such prepared page");
    return store_->pageAt(index);
}

bool PreparedPages::spilled() const { return store_ && store_->spilled(); }

void PreparedPages::append(const PreparedPage& added)
{
    // Pages shared with a copy stay as the copy saw them.
    if (!store_ || store_.use_count() > 1) {
        // The copy is finished before store_ is replaced: pageCount and pageAt still read the old
        // store here, and an error on the way leaves it in place. With no store yet the count is 0
        // and nothing is copied.
        auto own = std::make_shared<PageStore>(memoryBytes_);
        for (int i = 0; i < pageCount(); ++i)
            own->append(store_->pageAt(i));
        store_ = std::move(own);
    }
    store_->append(added);
}

bool PreparedPages::operator==(const PreparedPages& other) const
{
    if (page != other.page || pageCount() != other.pageCount())
        return false;
    // Two reports on the same store are equal without reading a page; otherwise pages are read
    // back in pairs, up to the first difference.
    for (int i = 0; i < pageCount(); ++i)
        if (store_ != other.store_ && pageAt(i) != other.pageAt(i))
            return false;
    return true;
}

void PreparedPages::save(const QString& path) const
{
    // QSaveFile replaces the target only at commit, so an error on the way, one from pageAt
    // included, leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileError(QStringLiteral("Impossible d'écrire le fichier %1"), path);
    QDataStream out(&file);
    // Fixes how Qt encodes types such as QFont; load must set the same version.
    out.setVersion(QDataStream::Qt_6_0);
    out << magic << formatVersion << page.pageSize().size(QPageSize::Millimeter) << int(page.orientation())
        << page.margins(QPageLayout::Millimeter) << quint32(pageCount());
    for (int i = 0; i < pageCount(); ++i) {
        const PreparedPage p = pageAt(i);
        out << quint32(p.texts.size());
        for (const PreparedText& t : p.texts)
            out << t.xMm << t.yMm << t.widthMm << t.heightMm << t.text << t.font << int(t.alignment) << t.wordWrap;
        out << quint32(p.rules.size());
        for (const PreparedRule& r : p.rules)
            out << r.x1Mm << r.y1Mm << r.x2Mm << r.y2Mm << r.thicknessMm;
    }
    if (out.status() != QDataStream::Ok || !file.commit())
        throw fileError(QStringLiteral("Impossible d'écrire le fichier %1"), path);
}

PreparedPages PreparedPages::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileError(QStringLiteral("Impossible de lire le fichier %1"), path);
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    // A file too short to hold the first two leaves zeros in them and is refused by the test
    // below.
    quint32 m = 0, version = 0, pageCount = 0;
    in >> m >> version;
    if (m != magic || version != formatVersion)
        throw fileError(QStringLiteral("Le fichier %1 n'est pas un état préparé"), path);
    PreparedPages result;
    QSizeF paperMm;
    int orientation = 0;
    QMarginsF marginsMm;
    in >> paperMm >> orientation >> marginsMm >> pageCount;
    result.page = QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Orientation(orientation), marginsMm,
                              QPageLayout::Millimeter);
    for (quint32 i = 0; i < pageCount && in.status() == QDataStream::Ok; ++i) {
        PreparedPage p;
        quint32 count = 0;
        in >> count;
        // Texts are added as they are read, with nothing reserved from count: a count that is too
        // high ends with the data, when the status changes.
        for (quint32 j = 0; j < count && in.status() == QDataStream::Ok; ++j) {
            PreparedText& t = p.texts.emplace_back();
            int alignment = 0;
            in >> t.xMm >> t.yMm >> t.widthMm >> t.heightMm >> t.text >> t.font >> alignment >> t.wordWrap;
            t.alignment = Qt::Alignment(alignment);
        }
        in >> count;
        for (quint32 j = 0; j < count && in.status() == QDataStream::Ok; ++j) {
            PreparedRule& r = p.rules.emplace_back();
            in >> r.x1Mm >> r.y1Mm >> r.x2Mm >> r.y2Mm >> r.thicknessMm;
        }
        if (in.status() == QDataStream::Ok)
            result.append(p);
    }
    if (in.status() != QDataStream::Ok)
        throw fileError(QStringLiteral("Le fichier %1 est incomplet ou abîmé"), path);
    return result;
}

} // namespace report
