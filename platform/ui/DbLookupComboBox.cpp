#include "ui/DbLookupComboBox.h"

#include "data/DataLink.h"
#include "data/Dataset.h"
#include "data/Field.h"
#include "data/Values.h"
#include "ui/ErrorGuard.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace ui {
namespace {

// A pause longer than this starts a new search: long enough for a word typed with two fingers.
constexpr qint64 searchPauseMs = 1000;

// Splits a list of field names: "A;;B" gives A and B, and an empty list gives no names.
QStringList names(const QString& list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// Text as typing compares it: without case nor accents, "Réserve" as "reserve", "Œuvre" as
// "oeuvre", a typographic apostrophe as a typed one and any space as a space.
QString searchForm(const QString& text)
{
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == u'œ' || c == u'Œ')
            folded += QStringLiteral("oe");
        else if (c == u'æ' || c == u'Æ')
            folded += QStringLiteral("ae");
        else if (c == u'\u2019')
            folded += u'\'';
        else if (c.isSpace())
            folded += u' ';
        else
            folded += c;
    }
    return folded.toCaseFolded();
}

// A key that would choose an entry of a closed list by its place.
bool movesInTheList(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return !(event.modifiers() & Qt::AltModifier);
    default:
        return false;
    }
}

} // namespace

class DbLookupComboBox::ListLink : public data::DataLink {
public:
    explicit ListLink(bool& stale) : stale_(stale) {}

protected:
    // Only sets the flag, so several changes in a row cost one reading of the list.
    void dataEvent(data::DataEvent event, data::Field*) override
    {
        if (event == data::DataEvent::ActiveChanged || event == data::DataEvent::DatasetChanged)
            stale_ = true;
    }

private:
    bool& stale_;
};

DbLookupComboBox::DbLookupComboBox(QWidget* parent)
    : QComboBox(parent), listLink_(std::make_unique<ListLink>(listStale_))
{
    listLink_->setDataSource(&lookupSource_);
    // A wheel turned over the list must not give it the focus, and with it the record.
    setFocusPolicy(Qt::StrongFocus);
    // No writeField is set, since a choice is stored as soon as it is made. The activated signal
    // comes from the user's choices only, so setCurrentIndex() in showField() does not store
    // anything.
    link_.showField = [this] { showField(); };
    connect(this, &QComboBox::activated, this, &DbLookupComboBox::chosen);
}

DbLookupComboBox::~DbLookupComboBox() = default;

// Null when the field is missing or is not a lookup field; the list is then empty and shows no
// entry.
data::Field* DbLookupComboBox::lookupField() const
{
    data::Field* f = link_.field();
    return f && f->kind() == data::Field::Kind::Lookup ? f : nullptr;
}

void DbLookupComboBox::showField()
{
    // Another record, or this one changed elsewhere, starts a new search.
    if (!searching_)
        typed_.clear();
    const data::Field* f = lookupField();
    data::Dataset* lookup = f ? f->lookupDataset() : nullptr;
    if (lookupSource_.dataset() != lookup) {
        lookupSource_.setDataset(lookup);
        listStale_ = true;
    }
    if (listStale_)
        loadList();
    int shown = !noneEntry_.isEmpty() && !keys_.empty() && withoutKeys() ? 0 : -1;
    const std::vector<QVariant> current = currentKeys();
    for (size_t i = 0; i < keys_.size() && shown < 0; ++i)
        if (data::Values::sameKey(keys_[i], current))
            shown = int(i);
    setCurrentIndex(shown);
    showWholeText();
}

bool DbLookupComboBox::withoutKeys() const
{
    const std::vector<QVariant> current = currentKeys();
    return std::all_of(current.begin(), current.end(),
                       [](const QVariant& v) { return v.isNull() || v.toString().isEmpty(); });
}

void DbLookupComboBox::showWholeText()
{
    // The room inside the box, beside its arrow.
    const int room = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8;
    setToolTip(fontMetrics().horizontalAdvance(currentText()) > room ? currentText() : QString());
}

void DbLookupComboBox::setSortedByText(bool sorted)
{
    sortedByText_ = sorted;
    listStale_ = true;
    ErrorGuard::run([this] { showField(); });
}

void DbLookupComboBox::setNoneEntry(const QString& text)
{
    noneEntry_ = text;
    listStale_ = true;
    ErrorGuard::run([this] { showField(); });
}

void DbLookupComboBox::setKeysShown(bool shown)
{
    keysShown_ = shown;
    listStale_ = true;
    ErrorGuard::run([this] { showField(); });
}

QString DbLookupComboBox::entryText(const QStringList& keys, const QString& result) const
{
    if (!keysShown_)
        return result;
    const QString shownKeys = keys.join(u' ');
    return result.isEmpty() ? shownKeys : shownKeys + QStringLiteral(" — ") + result;
}

QString DbLookupComboBox::recordText() const
{
    const data::Field* f = lookupField();
    data::Dataset* lookup = f ? f->lookupDataset() : nullptr;
    const QStringList lookupKeys = f ? names(f->lookupKeyFields()) : QStringList();
    if (!lookup || lookupKeys.isEmpty() || lookup->lookup(f->lookupKeyFields(), currentKeys(), lookupKeys[0]).isNull())
        return {};
    QStringList keys;
    for (const QString& name : names(f->keyFields()))
        keys << f->dataset().fieldByName(name).displayText();
    return entryText(keys, f->displayText());
}

std::vector<QVariant> DbLookupComboBox::currentKeys() const
{
    std::vector<QVariant> current;
    if (const data::Field* f = lookupField()) {
        for (const QString& name : names(f->keyFields())) {
            const data::Field* key = f->dataset().findField(name);
            // A missing field gives a null value, so the later keys keep their positions.
            current.push_back(key ? key->value() : QVariant());
        }
    }
    return current;
}

void DbLookupComboBox::loadList()
{
    clear();
    keys_.clear();
    searched_.clear();
    listStale_ = false;
    const data::Field* f = lookupField();
    data::Dataset* lookup = lookupSource_.dataset();
    if (!f || !lookup || !lookup->isActive())
        return;
    const data::Field* result = lookup->findField(f->lookupResultField());
    std::vector<const data::Field*> keyFields;
    for (const QString& name : names(f->lookupKeyFields()))
        keyFields.push_back(lookup->findField(name));
    if (!result || keyFields.empty() || std::find(keyFields.begin(), keyFields.end(), nullptr) != keyFields.end())
        return;
    struct Entry {
        std::vector<QVariant> keys;
        QStringList searched;
        QString text;
    };
    std::vector<Entry> entries;
    if (!noneEntry_.isEmpty())
        entries.push_back({std::vector<QVariant>(keyFields.size()), {searchForm(noneEntry_)}, noneEntry_});
    const auto addRow = [&] {
        Entry e;
        QStringList keyTexts;
        for (const data::Field* k : keyFields) {
            e.keys.push_back(k->value());
            keyTexts << k->displayText();
        }
        const QString resultText = result->displayText();
        e.searched << searchForm(resultText);
        // "512 b" finds "512 — Banque" as well as "512" and "ban" do.
        if (keysShown_)
            e.searched << searchForm(keyTexts.join(u' ') + u' ' + resultText);
        e.text = entryText(keyTexts, resultText);
        entries.push_back(std::move(e));
    };
    int recNo = 1;
    while (lookup->readRecord(recNo, addRow))
        ++recNo;
    if (sortedByText_) {
        QCollator french(QLocale(QLocale::French, QLocale::France));
        const auto from = entries.begin() + (noneEntry_.isEmpty() ? 0 : 1);
        std::stable_sort(from, entries.end(),
                         [&french](const Entry& a, const Entry& b) { return french.compare(a.text, b.text) < 0; });
    }
    for (Entry& e : entries) {
        keys_.push_back(std::move(e.keys));
        searched_.push_back(std::move(e.searched));
        addItem(e.text);
    }
    // The list opens wide enough for its longest entry; one wider than the screen still
    // shows whole in its tooltip.
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
        setItemData(i, itemText(i), Qt::ToolTipRole);
    }
    view()->setMinimumWidth(widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
}

void DbLookupComboBox::showPopup()
{
    if (!link_.canModify())
        return;
    if (listStale_ && !ErrorGuard::run([this] { showField(); }))
        return;
    typed_.clear();
    QComboBox::showPopup();
}

void DbLookupComboBox::keyPressEvent(QKeyEvent* event)
{
    // Nothing is chosen yet: a key that picks an entry by its place would choose the first
    // one, and make a record for it, before the user saw the list. The list opens on its
    // first entry instead, to be chosen with Enter or a click.
    if (currentIndex() < 0 && movesInTheList(*event) && link_.canModify()) {
        showPopup();
        if (view()->isVisible())
            view()->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing) {
        type(text);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
        typed_.chop(1);
        sinceTyped_.start();
        find();
        event->accept();
        return;
    }
    // Any other key, an arrow or a choice from the list, ends the search.
    typed_.clear();
    QComboBox::keyPressEvent(event);
}

void DbLookupComboBox::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        type(event->commitString());
    event->accept();
}

void DbLookupComboBox::focusOutEvent(QFocusEvent* event)
{
    typed_.clear();
    QComboBox::focusOutEvent(event);
}

void DbLookupComboBox::type(const QString& text)
{
    if (!link_.canModify())
        return;
    if (sinceTyped_.isValid() && sinceTyped_.hasExpired(searchPauseMs))
        typed_.clear();
    sinceTyped_.start();
    // No entry starts with a space: one typed first is nothing to look for.
    if (typed_.isEmpty() && text.trimmed().isEmpty())
        return;
    typed_ += text;
    find();
}

void DbLookupComboBox::find()
{
    const QScopedValueRollback<bool> searching(searching_, true);
    if (typed_.isEmpty() || (listStale_ && !ErrorGuard::run([this] { showField(); })))
        return;
    const QString wanted = searchForm(typed_);
    for (size_t i = 0; i < searched_.size(); ++i) {
        const QStringList& texts = searched_[i];
        if (std::none_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(wanted); }))
            continue;
        if (int(i) != currentIndex()) {
            setCurrentIndex(int(i));
            chosen(int(i));
        }
        return;
    }
}

void DbLookupComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // An ignored event goes on to the parent: over a live list in a DbCtrlGrid, the wheel then
        // moves the grid's records.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DbLookupComboBox::chosen(int index)
{
    bool stored = false;
    ErrorGuard::run([this, index, &stored] { stored = store(index); });
    // A choice not stored (read-only, refused) gives way to the record's value again.
    if (!stored)
        ErrorGuard::run([this] { showField(); });
}

bool DbLookupComboBox::store(int index)
{
    data::Field* f = lookupField();
    if (!f || !link_.canModify() || index < 0 || size_t(index) >= keys_.size())
        return false;
    const QStringList keyNames = names(f->keyFields());
    // A copy: putting the record in edit shows the field again, which may read the list again.
    const std::vector<QVariant> keys = keys_[size_t(index)];
    if (size_t(keyNames.size()) != keys.size())
        return false;
    const bool none = !noneEntry_.isEmpty() && index == 0;
    if (none ? withoutKeys() : data::Values::sameKey(keys, currentKeys()))
        return true;
    link_.edit();
    for (int i = 0; i < keyNames.size(); ++i)
        f->dataset().fieldByName(keyNames[i]).setValue(keys[size_t(i)]);
    return true;
}

} // namespace ui
