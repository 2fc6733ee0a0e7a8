/*
 * Collects measured keying elements and paints them as bars with a line of figures beneath. Each
 * element goes both into the tally, which covers the whole practice, and into a bounded queue that
 * holds just the latest bars. The figures are turned into text as the element arrives, so painting
 * only reads the queue and the stored text. A summary replaces that text but leaves the bars
 * standing; the next element finds the summary flag set and clears tally and queue before it is
 * added.
 */
#include "ui/timing_strip.h"

#include "training/sending_timing_tally.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace tavy {

struct TimingStrip::Tally {
    SendingTimingTally timing;
    double unit_ms = 0; // the unit the last element was measured in
};

namespace {
// The tallest bar: a word gap of 7 units and a little room.
constexpr double kFullScaleUnits = 8.0;
// Bars a unit wide, in multiples of the font's average character width.
constexpr double kBarWidthPerUnit = 0.35;
constexpr double kLeastBarUnits = 0.25;

bool isMark(KeyedElement kind) {
    return kind == KeyedElement::Dot || kind == KeyedElement::Dash;
}
} // namespace

QString timingSummaryText(const SendingTimingSummary& s, bool final_summary) {
    const auto f = [](double value, int decimals = 2) {
        return QString::number(value, 'f', decimals);
    };
    // The flag changes only the prefix. The six values go into one arg call as finished strings
    // and are filled in together; the bare % after %2 is no place marker and stays as the percent
    // sign.
    QString text = final_summary ? QStringLiteral("送信の評価: ") : QStringLiteral("送信中: ");
    text +=
        QStringLiteral("長短比 %1  ウェイト %2%  字間 %3  語間 %4  間隔のばらつき %5  (単位 %6 ms)")
            .arg(f(s.dash_dot_ratio), f(s.weight_percent, 1),
                 f(s.of(KeyedElement::LetterGap).mean_units),
                 f(s.of(KeyedElement::WordGap).mean_units), f(s.spacing_spread_units),
                 f(s.unit_ms, 1));
    return text;
}

TimingStrip::TimingStrip(QWidget* parent) : QWidget(parent), m_tally(std::make_unique<Tally>()) {
    setObjectName(QStringLiteral("TimingStrip"));
    setAccessibleName(QStringLiteral("送信タイミング"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An explicit hide keeps the strip out of sight when its parent is shown, until addElement
    // calls show().
    hide();
}

// Defined here because the unique_ptr needs the complete Tally to delete it, and the header only
// declares that type.
TimingStrip::~TimingStrip() = default;

void TimingStrip::addElement(const MeasuredElement& element) {
    if (m_summary_shown) {
        *m_tally = Tally{};
        m_elements.clear();
        m_summary_shown = false;
    }
    m_tally->timing.add(element);
    // With zero units there is nothing to divide by, so the previous unit stays in force. An
    // element of 180 ms measured as 3 units gives 60 ms.
    if (element.units > 0) m_tally->unit_ms = element.ms / element.units;
    m_elements.push_back(element);
    while (m_elements.size() > kShownElements)
        m_elements.pop_front();
    m_figures = timingSummaryText(m_tally->timing.summary(m_tally->unit_ms), false);
    setAccessibleDescription(m_figures);
    show();
    update();
}

void TimingStrip::showSummary(const SendingTimingSummary& summary) {
    // The flag postpones the clearing to the next addElement, so the finished practice stays
    // readable. Nothing here calls show(): a strip still hidden stays hidden.
    m_summary_shown = true;
    m_figures = timingSummaryText(summary, true);
    setAccessibleDescription(m_figures);
    update();
}

QSize TimingStrip::sizeHint() const {
    const QFontMetrics fm(font());
    // Two bar areas of four lines each and the line of figures.
    return {fm.averageCharWidth() * 40, fm.height() * 9};
}

void TimingStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    const QFontMetrics fm(font());
    const QRect area = rect().adjusted(fm.averageCharWidth(), 0, -fm.averageCharWidth(), 0);
    const int text_height = fm.height();
    const int bars_height = area.height() - text_height;
    const int baseline = area.top() + bars_height / 2;
    const double unit_px = (bars_height / 2.0 - 2) / kFullScaleUnits;
    const double width_per_unit = fm.averageCharWidth() * kBarWidthPerUnit * 2;

    p.fillRect(rect(), palette().base());
    // The ideal lengths: marks 1 and 3 above, gaps 1, 3 and 7 below.
    p.setPen(QPen(palette().mid().color(), 1, Qt::DashLine));
    for (const double ideal : {1.0, 3.0})
        p.drawLine(area.left(), baseline - static_cast<int>(ideal * unit_px), area.right(),
                   baseline - static_cast<int>(ideal * unit_px));
    for (const double ideal : {1.0, 3.0, 7.0})
        p.drawLine(area.left(), baseline + static_cast<int>(ideal * unit_px), area.right(),
                   baseline + static_cast<int>(ideal * unit_px));
    p.setPen(palette().text().color());
    p.drawLine(area.left(), baseline, area.right(), baseline);

    // The latest elements, right-aligned, as many as fit.
    double x = area.right();
    for (auto it = m_elements.rbegin(); it != m_elements.rend() && x > area.left(); ++it) {
        const double units = std::clamp(it->units, 0.0, kFullScaleUnits);
        // The halving here cancels the doubling in width_per_unit: at a character width of 8, a
        // dash of 3 units is 3 * 5.6 / 2 = 8.4 pixels wide. The floor applies to the width alone;
        // the height has its own of one pixel.
        const double w = std::max(units, kLeastBarUnits) * width_per_unit / 2;
        x -= w + 2;
        const int h = std::max(1, static_cast<int>(units * unit_px));
        const QRectF bar =
            isMark(it->kind) ? QRectF(x, baseline - h, w, h) : QRectF(x, baseline + 1, w, h);
        p.fillRect(bar, isMark(it->kind) ? palette().highlight() : palette().mid());
    }
    p.setPen(palette().text().color());
    p.drawText(QRect(area.left(), area.bottom() - text_height, area.width(), text_height),
               Qt::AlignLeft | Qt::AlignVCenter, m_figures);
}

} // namespace tavy
