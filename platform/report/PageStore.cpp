#include "report/PageStore_p.h"

#include "data/Error.h"

#include <QDir>
#include <cstring>

namespace report {

namespace {

data::Error spillError()
{
    return data::Error(QStringLiteral("Impossible de garder les pages de l'état dans un fichier temporaire"));
}

// Writes values one after the other into a buffer already large enough for them.
class Writer {
public:
    explicit Writer(char* at) : at_(at) {}

    template <class T>
    void put(T value)
    {
        std::memcpy(at_, &value, sizeof value);
        at_ += sizeof value;
    }
    void text(const QString& s)
    {
        put(quint32(s.size()));
        std::memcpy(at_, s.constData(), size_t(s.size()) * sizeof(QChar));
        at_ += s.size() * qsizetype(sizeof(QChar));
    }

private:
    char* at_;
};

// Reads back what a writer wrote, in the same order.
class Reader {
public:
    explicit Reader(const char* at) : at_(at) {}

    template <class T>
    T take()
    {
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    QString text(qsizetype length)
    {
        QString s(reinterpret_cast<const QChar*>(at_), length);
        at_ += length * qsizetype(sizeof(QChar));
        return s;
    }

private:
    const char* at_;
};

} // namespace

PageStore::PageStore(qint64 memoryBytes) : memoryBytes_(memoryBytes) {}

quint16 PageStore::fontIndex(const QFont& font)
{
    // Texts of a row share their font: the last one found is tried first.
    if (lastFont_ < fonts_.size() && fonts_[lastFont_] == font)
        return quint16(lastFont_);
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return quint16(lastFont_ = i);
    // Places run from 0 to 65535, all that a quint16 holds: the 65536th font still gets one, the
    // next is refused.
    if (fonts_.size() > 0xffff)
        throw data::Error(QStringLiteral("Trop de polices différentes dans l'état"));
    fonts_.push_back(font);
    return quint16(lastFont_ = fonts_.size() - 1);
}

void PageStore::append(const PreparedPage& page)
{
    // A text: its box, font, alignment, wrapping, then its characters after their count.
    constexpr qsizetype textBytes =
        4 * sizeof(double) + sizeof(quint16) + sizeof(quint32) + sizeof(quint8) + sizeof(quint32);
    constexpr qsizetype ruleBytes = 5 * sizeof(double);
    qsizetype bytes = 2 * sizeof(quint32) + qsizetype(page.rules.size()) * ruleBytes;
    for (const PreparedText& t : page.texts)
        bytes += textBytes + t.text.size() * qsizetype(sizeof(QChar));
    QByteArray& out = page_;
    out.resize(bytes);
    Writer w(out.data());
    w.put(quint32(page.texts.size()));
    for (const PreparedText& t : page.texts) {
        w.put(t.xMm);
        w.put(t.yMm);
        w.put(t.widthMm);
        w.put(t.heightMm);
        w.put(fontIndex(t.font));
        w.put(quint32(t.alignment.toInt()));
        w.put(quint8(t.wordWrap));
        w.text(t.text);
    }
    w.put(quint32(page.rules.size()));
    for (const PreparedRule& r : page.rules)
        for (double v : {r.x1Mm, r.y1Mm, r.x2Mm, r.y2Mm, r.thicknessMm})
            w.put(v);
    // The buffer goes to the file before the page would make it pass its size.
    if (!buffer_.isEmpty() && buffer_.size() + out.size() > memoryBytes_)
        spill();
    buffer_.append(out);
    offsets_.push_back(fileBytes_ + buffer_.size());
}

void PageStore::spill()
{
    if (!file_) {
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/etat-XXXXXX"));
        if (!file_->open())
            throw spillError();
    }
    // Seeks each time, since pageAt moves the position. fileBytes_ grows only after a full write,
    // so a failed one changes no offset.
    if (!file_->seek(fileBytes_) || file_->write(buffer_) != buffer_.size())
        throw spillError();
    fileBytes_ += buffer_.size();
    // Kept, at its full size once and for all: the next pages fill it again.
    buffer_.resize(0);
    buffer_.reserve(memoryBytes_);
}

PreparedPage PageStore::pageAt(int index) const
{
    const qint64 start = offsets_.at(size_t(index));
    const qint64 end = offsets_.at(size_t(index) + 1);
    QByteArray read;
    const char* at = nullptr;
    if (start >= fileBytes_) {
        at = buffer_.constData() + (start - fileBytes_);
    } else {
        // A page goes to the file whole, with the buffer it ended.
        if (!file_->seek(start) || (read = file_->read(end - start)).size() != end - start)
            throw spillError();
        at = read.constData();
    }
    Reader in(at);
    PreparedPage page;
    const quint32 texts = in.take<quint32>();
    page.texts.reserve(texts);
    for (quint32 i = 0; i < texts; ++i) {
        // Separate declarators are evaluated left to right, as the bytes lie. The font, alignment
        // and wrapping are taken before the text for the same reason.
        const double x = in.take<double>(), y = in.take<double>(), width = in.take<double>(), height = in.take<double>();
        const QFont& font = fonts_[in.take<quint16>()];
        const auto alignment = Qt::Alignment::fromInt(int(in.take<quint32>()));
        const bool wordWrap = in.take<quint8>() != 0;
        page.texts.push_back({x, y, width, height, in.text(in.take<quint32>()), font, alignment, wordWrap});
    }
    page.rules.resize(in.take<quint32>());
    for (PreparedRule& r : page.rules)
        for (double* v : {&r.x1Mm, &r.y1Mm, &r.x2Mm, &r.y2Mm, &r.thicknessMm})
            *v = in.take<double>();
    return page;
}

} // namespace report
