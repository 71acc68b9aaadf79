#pragma once
#include <QLayout>
#include <QList>

namespace ui {

/// Lays its items out left to right at their preferred sizes, each row's items centred
/// on the row, and starts a new row where the width runs out: a strip of buttons and
/// panels that keeps to one row on a wide screen and never makes its window wider
/// than the widest of its items.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The room between items: the layout's spacing, else the style's.
    int gap() const;
    // Places the items in the rectangle (or only measures, when place is false); returns the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

} // namespace ui
