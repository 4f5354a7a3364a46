#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

namespace data {
class DataSource;
}

namespace ui {

class DbEdit;
class DbLookupComboBox;

// Panels one under the other, one per record, around the current record. The controls
// are declared once on the panel template; the current record's panel holds them live,
// the other panels show read-only copies of their records' values. Clicking a panel
// makes its record current, and a click on one of its boxes puts the focus in that box,
// its whole text selected (a list drops down), as the first click into a box of the
// current panel does; the arrow and page keys, the scroll bar and the wheel (one record
// a notch) move as well. Enter goes on to the next box of the line, and from its last box
// to the next line, posting the one left; after the last line it makes a new one, where
// the dataset takes one. The grid's tooltip says so. The current record's panel stands out
// in the selection's colour; a panel without a record shows no boxes, nor does the live
// panel over records only read when there are none.
class DbCtrlGrid : public QWidget {
    Q_OBJECT
public:
    explicit DbCtrlGrid(QWidget* parent = nullptr);
    ~DbCtrlGrid() override;

    // Binds the live controls as well.
    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;

    void setRowCount(int rows);
    int rowCount() const;
    void setPanelSize(int widthPx, int heightPx);
    int panelWidth() const;
    int panelHeight() const;

    // Controls of the template, placed in pixels inside a panel; each returns the live control.
    DbEdit* addEdit(const QString& fieldName, int x, int y, int widthPx, int heightPx);
    DbLookupComboBox* addLookupCombo(const QString& fieldName, int x, int y, int widthPx, int heightPx);

    // The current record's panel, 0 at the top.
    int currentPanel() const;
    // What a panel shows, one text per template control; empty texts for a panel without a record.
    QStringList panelTexts(int panel) const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace ui
