#pragma once
// The timing strip under the memo: in send practice with the adaptive decoder, every element the
// decoder saw, drawn against the adapted unit (a mark as a bar above the line, against the ideal
// 1 and 3; a gap below it, against 1, 3 and 7), with the figures of the hand so far: dash/dot
// ratio, weight and spacing spread. At the practice's end it shows the practice's summary. Hidden
// until the decoder measures its first element.
//
// Main thread only.

#include "training/adaptive_decoder.h"
#include "training/sending_timing_summary.h"

#include <QWidget>

#include <deque>
#include <memory>

namespace tavy {

class TimingStrip final : public QWidget {
    Q_OBJECT

public:
    // The elements drawn: the latest ones, as many as fit a line of keying.
    static constexpr std::size_t kShownElements = 48;

    explicit TimingStrip(QWidget* parent = nullptr);
    ~TimingStrip() override;

    // An element the decoder measured. The first one after a summary starts a new practice.
    void addElement(const MeasuredElement& element);
    // The practice's end: its summary replaces the running figures.
    void showSummary(const SendingTimingSummary& summary);

    const std::deque<MeasuredElement>& elements() const { return m_elements; }
    // The figures as the strip shows them, in Japanese: the running ones, or the summary.
    QString figuresText() const { return m_figures; }
    bool showsSummary() const { return m_summary_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tally;

    std::unique_ptr<Tally> m_tally; // the running figures of the practice
    std::deque<MeasuredElement> m_elements;
    QString m_figures;
    bool m_summary_shown = false;
};

// The figures of a summary as a line of text: "短点比 3.0  ウェイト 50%  字間 3.0  語間 7.0 ...".
QString timingSummaryText(const SendingTimingSummary& summary, bool final_summary);

} // namespace tavy
