#include "report/Layout.h"

#include "report/Band.h"
#include "report/Expression.h"
#include "report/ExpressionProgram_p.h"
#include "report/PrintItem.h"
#include "report/Report.h"
#include "report/TextMeasure_p.h"

#include "data/Dataset.h"

#include <map>
#include <memory>
#include <vector>

namespace report {

namespace {

// Rounding of millimetres must not push a band that just fits onto the next page.
constexpr double tolerance = 1e-6;

} // namespace

class Layout::Run {
public:
    Run(Report& report, PreparedPages& out, const std::function<void(int, const PreparedPage&)>& pageDone)
        : report_(report), out_(out), pageDone_(pageDone)
    {
        out_.page = report.page;
        out_.title = report.title;
        const QRectF paint = report.page.paintRect(QPageLayout::Millimeter);
        leftMm_ = paint.left();
        topMm_ = paint.top();
        bottomMm_ = paint.bottom();
        widthMm_ = paint.width();
        for (Band* band : report.bands()) {
            switch (band->kind()) {
            case Band::Kind::Title: title_ = band; break;
            case Band::Kind::PageHeader: pageHeader_ = band; break;
            case Band::Kind::ColumnHeader: columnHeader_ = band; break;
            case Band::Kind::GroupHeader: groups_.push_back(band); break;
            case Band::Kind::Detail: detail_ = band; break;
            case Band::Kind::Summary: summary_ = band; break;
            case Band::Kind::PageFooter: pageFooter_ = band; break;
            case Band::Kind::GroupFooter: break;
            }
            for (PrintItem* item : itemsOf(*band))
                if (auto* e = qobject_cast<Expression*>(item))
                    expressions_.push_back(e);
        }
        if (pageFooter_)
            bottomMm_ -= pageFooter_->heightMm;
        for (Band* g : groups_)
            groupExpressions_.push_back(std::make_unique<ExpressionProgram>(g->expression, report));
    }

    // Opens the dataset and starts the first page; false when nothing is to be printed.
    bool start()
    {
        dataset_ = report_.dataset;
        if (dataset_ && !dataset_->isActive())
            dataset_->open();
        if (dataset_)
            dataset_->first();
        const bool empty = !dataset_ || dataset_->eof();
        if (empty && !report_.printIfEmpty)
            return false;
        for (Expression* e : expressions_)
            e->restart();
        startPage();
        if (empty)
            finishReport();
        else
            groupValues(current_);
        return true;
    }

    bool finished() const { return finished_; }

    // Lays records out until one more page is complete.
    void nextPage()
    {
        const int pages = out_.pageCount();
        while (!finished_ && out_.pageCount() == pages)
            nextRecord();
    }

private:
    void groupValues(std::vector<QVariant>& values) const
    {
        values.clear();
        for (const auto& e : groupExpressions_)
            values.push_back(e->value());
    }

    void nextRecord()
    {
        for (size_t g = changed_; g < groups_.size(); ++g)
            print(groups_[g]);
        for (Expression* e : expressions_)
            e->accumulate();
        print(detail_);

        // The next record is read without moving, so that the footers of a group that
        // ends here still show the last record of the group.
        const bool more = dataset_->readRecord(dataset_->recNo() + 1, [&] { groupValues(following_); });
        changed_ = 0;
        if (more)
            while (changed_ < groups_.size() && following_[changed_] == current_[changed_])
                ++changed_;
        for (size_t g = groups_.size(); g > changed_; --g)
            print(groups_[g - 1]->groupFooter);
        if (!more) {
            finishReport();
            return;
        }
        dataset_->next();
        std::swap(current_, following_);
    }

    void finishReport()
    {
        print(summary_);
        finishPage(true);
        finished_ = true;
    }

    void startPage()
    {
        ++pageNumber_;
        page_.texts.clear();
        page_.rules.clear();
        yMm_ = topMm_;
        if (pageHeader_ && (pageNumber_ > 1 || report_.pageHeaderOnFirstPage))
            place(*pageHeader_);
        if (title_ && pageNumber_ == 1)
            place(*title_);
        if (columnHeader_)
            place(*columnHeader_);
        headingsEndMm_ = yMm_;
    }

    void finishPage(bool last)
    {
        if (pageFooter_ && (!last || report_.pageFooterOnLastPage)) {
            yMm_ = bottomMm_;
            place(*pageFooter_);
        }
        out_.append(page_);
        if (pageDone_)
            pageDone_(pageNumber_, page_);
    }

    void print(Band* band)
    {
        if (!band)
            return;
        // A page that holds nothing but its headings takes any band, however tall.
        const bool pageHasContent = yMm_ > headingsEndMm_ + tolerance;
        if (pageHasContent && (band->forceNewPage || yMm_ + band->heightMm > bottomMm_ + tolerance)) {
            finishPage(false);
            startPage();
        }
        place(*band);
    }

    void place(Band& band)
    {
        const double top = yMm_;
        std::vector<Printed>& printed = printed_;
        printed.clear();
        for (PrintItem* item : itemsOf(band)) {
            QString text = item->text();
            if (!text.isEmpty()) {
                PreparedText t = placed(*item, text, top, stopOf(*item));
                printed.push_back({item, std::move(text), std::move(t)});
            }
            item->afterPrint();
        }
        // A text sized to its content and growing to the right stops where the next text
        // of its line begins: a long title never prints over a figure.
        for (Printed& p : printed) {
            if (!p.item->autoSize || p.item->alignment != PrintItem::Alignment::Left)
                continue;
            const PreparedText& t = p.placed;
            double stopMm = stopOf(*p.item);
            for (const Printed& other : printed) {
                const PreparedText& o = other.placed;
                if (o.xMm > t.xMm + tolerance && o.yMm < t.yMm + t.heightMm && t.yMm < o.yMm + o.heightMm)
                    stopMm = std::min(stopMm, o.xMm - leftMm_);
            }
            if (stopMm < stopOf(*p.item))
                p.placed = placed(*p.item, p.text, top, stopMm);
        }
        for (Printed& p : printed)
            page_.texts.push_back(std::move(p.placed));
        // A band is as wide as the page between its margins.
        const double right = leftMm_ + widthMm_;
        if (band.frame.top)
            page_.rules.push_back({leftMm_, top, right, top});
        if (band.frame.bottom)
            page_.rules.push_back({leftMm_, top + band.heightMm, right, top + band.heightMm});
        yMm_ = top + band.heightMm;
    }

    double stopOf(const PrintItem& item) const
    {
        return item.stopMm > 0 ? std::min(item.stopMm, widthMm_) : widthMm_;
    }

    // The item's text placed in its band; a left-aligned item sized to its text ends at
    // stopMm from the band's left edge at the furthest, wrapped there or cut.
    PreparedText placed(const PrintItem& item, const QString& text, double bandTopMm, double stopMm)
    {
        const bool right = item.alignment == PrintItem::Alignment::Right;
        // Made with its font: a text made first with the default font would ask the
        // application for it, under a lock, at each line.
        PreparedText t{0, bandTopMm + item.topMm, 0, item.heightMm, text, item.font,
                       right ? Qt::AlignRight : Qt::AlignLeft, false};
        // A text of fixed width that does not wrap is placed without measuring it.
        double textWidth = item.autoSize || item.wordWrap ? measure_.widthMm(item.font, text) : 0;
        double width = item.widthMm;
        if (item.autoSize) {
            // Grows no further than its room on the side it grows towards.
            const double room = right ? item.rightMm() : stopMm - item.leftMm;
            if (!right && !item.wordWrap && textWidth > room + tolerance) {
                t.text = measure_.cut(item.font, text, room);
                textWidth = measure_.widthMm(item.font, t.text);
            }
            width = item.wordWrap ? std::min(textWidth, room) : textWidth;
        }
        if (item.wordWrap && textWidth > width + tolerance) {
            t.wordWrap = true;
            const auto lines = measure_.wrap(item.font, text, width);
            t.heightMm = std::max(item.heightMm, lines.size() * measure_.lineHeightMm(item.font));
        }
        t.widthMm = width;
        t.xMm = leftMm_ + (right ? item.rightMm() - width : item.leftMm);
        return t;
    }

    // Bands and their items stay as they are for the run: found once, not at each record.
    const QList<PrintItem*>& itemsOf(const Band& band)
    {
        auto found = items_.find(&band);
        if (found == items_.end())
            found = items_.emplace(&band, band.items()).first;
        return found->second;
    }

    struct Printed {
        const PrintItem* item;
        QString text;
        PreparedText placed;
    };

    Report& report_;
    PreparedPages& out_;
    const std::function<void(int, const PreparedPage&)>& pageDone_;
    data::Dataset* dataset_ = nullptr;
    TextMeasure measure_;
    std::map<const Band*, QList<PrintItem*>> items_;
    // The page being laid out, and the items of the band being placed.
    PreparedPage page_;
    std::vector<Printed> printed_;
    int pageNumber_ = 0;
    // The group values of the record the walk stands on and of the next one, and the
    // outermost group that starts at it.
    std::vector<QVariant> current_;
    std::vector<QVariant> following_;
    size_t changed_ = 0;
    bool finished_ = false;
    double leftMm_ = 0, topMm_ = 0, bottomMm_ = 0, widthMm_ = 0;
    double yMm_ = 0;
    double headingsEndMm_ = 0;
    Band* title_ = nullptr;
    Band* pageHeader_ = nullptr;
    Band* columnHeader_ = nullptr;
    Band* detail_ = nullptr;
    Band* summary_ = nullptr;
    Band* pageFooter_ = nullptr;
    std::vector<Band*> groups_;
    std::vector<Expression*> expressions_;
    std::vector<std::unique_ptr<ExpressionProgram>> groupExpressions_;
};

Layout::Layout(Report& report) : report_(report) {}

Layout::~Layout() = default;

PreparedPages Layout::run()
{
    while (nextPage()) {
    }
    return std::move(out_);
}

bool Layout::nextPage()
{
    if (complete_)
        return false;
    try {
        if (!run_) {
            out_ = PreparedPages();
            out_.page = report_.page;
            out_.title = report_.title;
            bool print = true;
            if (report_.beforePrint)
                report_.beforePrint(report_, print);
            run_ = print ? std::make_unique<Run>(report_, out_, pageDone) : nullptr;
            if (!run_ || !run_->start()) {
                complete_ = true;
                return true;
            }
        }
        run_->nextPage();
    } catch (...) {
        complete_ = true;
        throw;
    }
    complete_ = run_->finished();
    return true;
}

bool Layout::complete() const { return complete_; }

const PreparedPages& Layout::pages() const { return out_; }

} // namespace report
