#pragma once

#include <QString>
#include <QtGlobal>

namespace bench {

// Made-up books for speed measurements: a chart of about 200 accounts and balanced
// entries of 2 to 6 movements dated over one year, in an embedded database made
// from compta/schema.sql. A given number of movements always gives the same books.
class BooksGenerator {
public:
    // Raised whenever the books made change, so that older cached files are not reused.
    static constexpr int version = 7;

    // The totals of the accounts as the books hold them: folded into one row an account,
    // as after a start of the program; never folded, one row a transaction and account, as
    // the books' trigger writes them for an import or a migration that writes the movements
    // through the engine; or one row a movement, as books of an earlier layout kept them,
    // or as a writer committing each movement on its own leaves them.
    enum class Totals { Folded, NeverFolded, OneRowAMovement };

    explicit BooksGenerator(qint64 movements, Totals totals = Totals::Folded);

    qint64 movements() const { return movements_; }

    // The cached books of this size, made first when missing (see cachedFile).
    QString cachedBooks();
    QString cachedPath() const;

    // Makes the books in a new database file.
    void generate(const QString& path);

    // What the last cachedBooks() or generate() did, for the report.
    bool madeAfresh() const { return madeAfresh_; }
    qint64 entries() const { return entries_; }
    double seconds() const { return seconds_; }

private:
    QString fileName() const;

    qint64 movements_;
    Totals totals_;
    bool madeAfresh_ = false;
    qint64 entries_ = 0;
    double seconds_ = 0;
};

} // namespace bench
