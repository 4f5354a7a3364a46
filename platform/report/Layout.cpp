#include "report/Layout.h"

#include "report/Band.h"
#include "report/Expression.h"
#include "report/ExpressionProgram_p.h"
#include "report/PrintItem.h"
#include "report/Report.h"
#include "report/TextMetrics_p.h"

#include "data/Dataset.h"

#include <memory>
#include <vector>

namespace report {

namespace {

// Rounding of millimetres must not push a band that just fits onto the next page.
constexpr double tolerance = 1e-6;

class Run {
public:
    explicit Run(Report& report, const std::function<void(int, const PreparedPage&)>& pageDone)
        : report_(report), pageDone_(pageDone)
    {
        out_.page = report.page;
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
            for (PrintItem* item : band->items())
                if (auto* e = qobject_cast<Expression*>(item))
                    expressions_.push_back(e);
        }
        if (pageFooter_)
            bottomMm_ -= pageFooter_->heightMm;
        for (Band* g : groups_)
            groupExpressions_.push_back(std::make_unique<ExpressionProgram>(g->expression, report));
    }

    PreparedPages run()
    {
        data::Dataset* dataset = report_.dataset;
        if (dataset && !dataset->isActive())
            dataset->open();
        if (dataset)
            dataset->first();
        const bool empty = !dataset || dataset->eof();
        if (empty && !report_.printIfEmpty)
            return std::move(out_);
        for (Expression* e : expressions_)
            e->restart();

        startPage();
        if (!empty)
            walk(*dataset);
        print(summary_);
        finishPage(true);
        return std::move(out_);
    }

private:
    std::vector<QVariant> groupValues() const
    {
        std::vector<QVariant> values;
        for (const auto& e : groupExpressions_)
            values.push_back(e->value());
        return values;
    }

    void walk(data::Dataset& dataset)
    {
        std::vector<QVariant> current = groupValues();
        size_t changed = 0;  // outermost group that starts at this record
        for (;;) {
            for (size_t g = changed; g < groups_.size(); ++g)
                print(groups_[g]);
            for (Expression* e : expressions_)
                e->accumulate();
            print(detail_);

            // The next record is read without moving, so that the footers of a group that
            // ends here still show the last record of the group.
            std::vector<QVariant> following;
            const bool more = dataset.readRecord(dataset.recNo() + 1, [&] { following = groupValues(); });
            changed = 0;
            if (more)
                while (changed < groups_.size() && following[changed] == current[changed])
                    ++changed;
            for (size_t g = groups_.size(); g > changed; --g)
                print(groups_[g - 1]->groupFooter);
            if (!more)
                return;
            dataset.next();
            current = std::move(following);
        }
    }

    void startPage()
    {
        out_.pages.emplace_back();
        yMm_ = topMm_;
        if (pageHeader_ && (out_.pages.size() > 1 || report_.pageHeaderOnFirstPage))
            place(*pageHeader_);
        if (title_ && out_.pages.size() == 1)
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
        if (pageDone_)
            pageDone_(int(out_.pages.size()), out_.pages.back());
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
        PreparedPage& page = out_.pages.back();
        const double top = yMm_;
        struct Printed {
            const PrintItem* item;
            QString text;
            PreparedText placed;
        };
        std::vector<Printed> printed;
        for (PrintItem* item : band.items()) {
            const QString text = item->text();
            if (!text.isEmpty())
                printed.push_back({item, text, placed(*item, text, top, widthMm_)});
            item->afterPrint();
        }
        // A text sized to its content and growing to the right stops where the next text
        // of its line begins: a long title never prints over a figure.
        for (Printed& p : printed) {
            if (!p.item->autoSize || p.item->alignment != PrintItem::Alignment::Left)
                continue;
            const PreparedText& t = p.placed;
            double stopMm = widthMm_;
            for (const Printed& other : printed) {
                const PreparedText& o = other.placed;
                if (o.xMm > t.xMm + tolerance && o.yMm < t.yMm + t.heightMm && t.yMm < o.yMm + o.heightMm)
                    stopMm = std::min(stopMm, o.xMm - leftMm_);
            }
            if (stopMm < widthMm_)
                p.placed = placed(*p.item, p.text, top, stopMm);
        }
        for (Printed& p : printed)
            page.texts.push_back(std::move(p.placed));
        const double right = leftMm_ + band.widthMm();
        if (band.frame.top)
            page.rules.push_back({leftMm_, top, right, top});
        if (band.frame.bottom)
            page.rules.push_back({leftMm_, top + band.heightMm, right, top + band.heightMm});
        yMm_ = top + band.heightMm;
    }

    // The item's text placed in its band; a left-aligned item sized to its text ends at
    // stopMm from the band's left edge at the furthest, wrapped there or cut.
    PreparedText placed(const PrintItem& item, const QString& text, double bandTopMm, double stopMm) const
    {
        PreparedText t;
        t.text = text;
        t.font = item.font;
        t.yMm = bandTopMm + item.topMm;
        t.heightMm = item.heightMm;
        const bool right = item.alignment == PrintItem::Alignment::Right;
        t.alignment = right ? Qt::AlignRight : Qt::AlignLeft;
        double textWidth = textmetrics::widthMm(item.font, text);
        double width = item.widthMm;
        if (item.autoSize) {
            // Grows no further than its room on the side it grows towards.
            const double room = right ? item.rightMm() : stopMm - item.leftMm;
            if (!right && !item.wordWrap && textWidth > room + tolerance) {
                t.text = textmetrics::cut(item.font, text, room);
                textWidth = textmetrics::widthMm(item.font, t.text);
            }
            width = item.wordWrap ? std::min(textWidth, room) : textWidth;
        }
        if (item.wordWrap && textWidth > width + tolerance) {
            t.wordWrap = true;
            const auto lines = textmetrics::wrap(item.font, text, width);
            t.heightMm = std::max(item.heightMm, lines.size() * textmetrics::lineHeightMm(item.font));
        }
        t.widthMm = width;
        t.xMm = leftMm_ + (right ? item.rightMm() - width : item.leftMm);
        return t;
    }

    Report& report_;
    const std::function<void(int, const PreparedPage&)>& pageDone_;
    PreparedPages out_;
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

} // namespace

Layout::Layout(Report& report) : report_(report) {}

PreparedPages Layout::run()
{
    bool print = true;
    if (report_.beforePrint)
        report_.beforePrint(report_, print);
    if (!print)
        return PreparedPages{report_.page, {}};
    return Run(report_, pageDone).run();
}

} // namespace report
