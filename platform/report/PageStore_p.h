#pragma once

#include "report/PreparedPage.h"

#include <QByteArray>
#include <QFont>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace report {

// The pages of a laid-out report one after the other in a compact binary form: each
// font once, in a table, and each text by its font's place there. The form fills a
// buffer of memoryBytes at most (a page larger than that alone); a full buffer goes to
// the end of a temporary file, removed with the store.
class PageStore {
public:
    explicit PageStore(qint64 memoryBytes);

    int pageCount() const { return int(offsets_.size()) - 1; }
    void append(const PreparedPage& page);
    PreparedPage pageAt(int index) const;
    bool spilled() const { return fileBytes_ > 0; }

private:
    quint16 fontIndex(const QFont& font);
    void spill();

    qint64 memoryBytes_;
    // Where each page starts in the whole form, and where the last one ends.
    std::vector<qint64> offsets_{0};
    std::vector<QFont> fonts_;
    size_t lastFont_ = 0;
    // The form past what the file holds, and the page being added.
    QByteArray buffer_;
    QByteArray page_;
    mutable std::unique_ptr<QTemporaryFile> file_;
    qint64 fileBytes_ = 0;
};

} // namespace report
