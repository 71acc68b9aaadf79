// Line and bar charts of a table's rows, drawn with the painter: the PDF keeps
// them as lines and text, and no chart library is needed for two kinds of chart.
#include "PagedReport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace reporting {

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts the range into about n parts.
double niceStep(double range, int n)
{
    if (range <= 0)
        return 1;
    // For a range of 23 in 5 parts raw is 4.6 and power 1, so f is 4.6 and the step 5; a range of
    // 0.7 gives raw 0.14, f 1.4 and a step of 0.2.
    const double raw = range / n;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

QString axisText(double v, double step)
{
    // Enough decimals to tell one step from the next: a step of 0.2 gives one, 0.05 gives two. Six
    // is the most shown.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QString::number(v, 'f', std::clamp(decimals, 0, 6));
}

const QColor kSeriesColours[] = {QColor(31, 92, 168), QColor(200, 60, 40), QColor(40, 140, 70),
                                 QColor(150, 90, 170), QColor(220, 140, 20)};

} // namespace

// The order counts: the value range sets the axis labels, their width sets the plot, and only then
// can values be placed. NaN stands for a missing value.
void drawChart(QPainter& p, const QRectF& rect, const ChartPlan& chart, const QFont& reportFont)
{
    p.save();
    const qreal unit = PagedReport::kDpi / 72.0;   // one point in layout units
    QFont font = reportFont;
    font.setPixelSize(std::max(1, qRound(7 * unit)));
    p.setFont(font);
    const QFontMetricsF fm(font, p.device());
    const qreal line = fm.height();

    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& s : chart.series)
        for (double v : s)
            if (!std::isnan(v)) {
                // The first value sets both ends, so that the starting 0 does not stretch a range
                // that lies far from it.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
    if (chart.type == QLatin1String("bar"))
        lo = std::min(lo, 0.0);
    // Keeps hi above lo, since yOf divides by their difference. No values give 0 to 1, a flat line
    // at 5 gives 4 to 6.
    if (!any || hi == lo) {
        hi += 1;
        lo -= any ? 1 : 0;
    }
    const double step = niceStep(hi - lo, 5);
    const double least = lo, most = hi;
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // A line keeps clear of the frame: a series that sits on the lowest or the
    // highest value would lie on the axis ("Normal low" along the bottom).
    if (chart.type != QLatin1String("bar") && any) {
        // Values from 10 to 30 have step 5 and lie on both ends, so the axis becomes 5 to 35. With
        // values from 1 to 21 the bottom stays at 0: values above zero do not get a negative axis,
        // but one exactly on 0 does.
        if (least - lo < step / 4 && !(least >= 0 && lo - step < 0 && least - lo > 0))
            lo -= step;
        if (hi - most < step / 4)
            hi += step;
    }

    QRectF plot = rect;
    qreal top = rect.top();
    if (!chart.title.isEmpty()) {
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRectF(rect.left(), top, rect.width(), line), Qt::AlignHCenter | Qt::AlignVCenter, chart.title);
        p.setFont(font);
        top += line * 1.3;
    }
    qreal labelWidth = 0;
    // Goes half a step over, because adding step again and again gathers rounding errors and could
    // miss the last line at hi. The drawing loop below must run alike, or a label could be wider
    // than measured.
    for (double v = lo; v <= hi + step / 2; v += step)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(axisText(v, step)));
    const bool legend = chart.series.size() > 1;
    plot.setTop(top + line / 2);
    plot.setLeft(rect.left() + labelWidth + 4 * unit);
    plot.setRight(rect.right() - 4 * unit);
    plot.setBottom(rect.bottom() - line * (legend ? 2.6 : 1.4));
    // In too small a rectangle only the title is drawn. The painter's state is still put back.
    if (plot.width() <= 0 || plot.height() <= 0) {
        p.restore();
        return;
    }
    const auto yOf = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };

    // Grid and value axis.
    QPen grid(QColor(205, 205, 205));
    grid.setWidthF(0.5 * unit);
    QPen axis(Qt::black);
    axis.setWidthF(0.7 * unit);
    for (double v = lo; v <= hi + step / 2; v += step) {
        const qreal y = yOf(v);
        p.setPen(grid);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(rect.left(), y - line / 2, labelWidth, line), Qt::AlignRight | Qt::AlignVCenter, axisText(v, step));
    }
    p.setPen(axis);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Points along the bottom, with as many labels as fit.
    const int n = int(chart.labels.size());
    if (n > 0) {
        const qreal slot = plot.width() / n;
        qreal widest = 0;
        for (const QString& l : chart.labels)
            widest = std::max(widest, fm.horizontalAdvance(l));
        // With slots 10 wide and labels needing 34, every fourth is written, in a box four slots
        // wide.
        const int every = std::max(1, int(std::ceil((widest + 4 * unit) / slot)));
        p.setPen(Qt::black);
        for (int i = 0; i < n; i += every) {
            const qreal x = plot.left() + slot * (i + 0.5);
            p.drawText(QRectF(x - slot * every / 2, plot.bottom() + 2 * unit, slot * every, line), Qt::AlignHCenter | Qt::AlignTop,
                       chart.labels[i]);
        }
        const int count = int(chart.series.size());
        for (int s = 0; s < count; ++s) {
            // The legend picks by the same index, so the two must change together; a sixth series
            // has the first colour again.
            const QColor colour = kSeriesColours[s % 5];
            const QList<double>& values = chart.series[s];
            if (chart.type == QLatin1String("bar")) {
                // The bars of one point fill 70% of its slot, with 15% free on each side: a slot
                // of 100 with two series has bars 35 wide, at 15 and 50.
                const qreal barWidth = slot * 0.7 / count;
                for (int i = 0; i < n && i < values.size(); ++i) {
                    if (std::isnan(values[i]))
                        continue;
                    const qreal x = plot.left() + slot * i + slot * 0.15 + barWidth * s;
                    const qreal y0 = yOf(std::max(lo, 0.0)), y1 = yOf(values[i]);
                    p.fillRect(QRectF(QPointF(x, std::min(y0, y1)), QPointF(x + barWidth, std::max(y0, y1))), colour);
                }
            } else {
                QPen pen(colour);
                pen.setWidthF(1.2 * unit);
                p.setPen(pen);
                p.setBrush(colour);
                QPainterPath path;
                bool open = false;
                for (int i = 0; i < n && i < values.size(); ++i) {
                    if (std::isnan(values[i])) {
                        // After a gap the next value starts a new piece of line; the dot still
                        // shows a value with gaps on both sides.
                        open = false;
                        continue;
                    }
                    const QPointF pt(plot.left() + slot * (i + 0.5), yOf(values[i]));
                    if (open)
                        path.lineTo(pt);
                    else
                        path.moveTo(pt);
                    open = true;
                    p.drawEllipse(pt, 1.5 * unit, 1.5 * unit);
                }
                // drawPath would otherwise fill the shape the line encloses with the brush that
                // the dots need.
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
        }
    }
    if (legend) {
        qreal x = plot.left();
        const qreal y = rect.bottom() - line;
        for (int s = 0; s < chart.series.size(); ++s) {
            p.fillRect(QRectF(x, y + line * 0.25, line * 0.5, line * 0.5), kSeriesColours[s % 5]);
            x += line * 0.7;
            p.setPen(Qt::black);
            p.drawText(QRectF(x, y, fm.horizontalAdvance(chart.seriesNames[s]) + unit, line), Qt::AlignLeft | Qt::AlignVCenter,
                       chart.seriesNames[s]);
            x += fm.horizontalAdvance(chart.seriesNames[s]) + line;
        }
    }
    p.restore();
}

} // namespace reporting
