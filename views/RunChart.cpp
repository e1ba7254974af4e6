/*
 * Builds two Qt charts from a function table: a stacked histogram of how many functions fall in
 * each complexity bin, and a horizontal bar chart of the files returned by mostComplexFiles.
 * SetTable stores the bins and top files, then FillHistogram and FillFiles each clear their chart
 * and rebuild its series and axes from those stored vectors. Every bar is spread over one bar set
 * per risk band, with zero in every set but its own band's, so the stacked bar shows only that
 * band's colour. Both chart views share one box layout whose direction follows the widget's shape,
 * and ImageBytes renders the whole widget as SVG or PNG.
 */
#include "RunChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHorizontalStackedBarSeries>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <array>

namespace {

// A chart with its title and legend, ready for series.
QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// Removes the series and axes a chart shows.
void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        // removeAxis only detaches the axis and hands ownership back, so it is deleted here to
        // avoid a leak.
        delete axis;
    }
}

// One bar set per risk band, named and coloured after it: a stacked series
// of them shows every bar in its band's colour and names the bands in the
// legend.
std::array<QBarSet*, kestrum::kRiskBandCount> BandSets() {
    std::array<QBarSet*, kestrum::kRiskBandCount> sets{};
    for (int b = 0; b < kestrum::kRiskBandCount; ++b) {
        const auto band = static_cast<kestrum::RiskBand>(b);
        sets[b] = new QBarSet(QStringLiteral("CC ") + QLatin1String(kestrum::riskBandLabel(band)));
        sets[b]->setColor(CRunChart::BandColour(band));
        sets[b]->setBorderColor(QColor(0x44, 0x50, 0x5c));
    }
    return sets;
}

// A value axis from 0 that ends at a round number above `maximum`.
QValueAxis* CountAxis(const QString& title, long long maximum) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%d"));
    // The floor of 1 keeps the range non-empty when every count is zero or there are no bars, e.g.
    // a maximum of 0 still gives a range of 0 to 1.
    axis->setRange(0, static_cast<qreal>(std::max<long long>(maximum, 1)));
    // This may move the upper end to a round value above the maximum, so the tallest bar does not
    // touch the top edge.
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

// The charts are declared before the views, so they already exist when each view is built around
// its chart and made a child of this widget.
CRunChart::CRunChart(QWidget* parent)
    : QWidget(parent), m_histogram(NewChart(QStringLiteral("Function complexity"))),
      m_files(NewChart(QStringLiteral("Files with the most complex functions"))),
      m_histogramView(new QChartView(m_histogram, this)),
      m_filesView(new QChartView(m_files, this)) {
    setObjectName(QStringLiteral("runChart"));
    m_histogramView->setObjectName(QStringLiteral("histogramView"));
    m_filesView->setObjectName(QStringLiteral("topFilesView"));
    for (QChartView* view : {m_histogramView, m_filesView}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(260, 200);
    }
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_histogramView, 1);
    m_layout->addWidget(m_filesView, 1);
    // An empty table gives both charts their axes from the start, before any run has been loaded.
    SetTable(kestrum::FunctionTable());
}

QColor CRunChart::BandColour(kestrum::RiskBand band) {
    switch (band) {
    case kestrum::RiskLow: return QColor(0x4f, 0x9a, 0x4f);
    case kestrum::RiskModerate: return QColor(0xe0, 0xc0, 0x30);
    case kestrum::RiskHigh: return QColor(0xe0, 0x7b, 0x20);
    case kestrum::RiskVeryHigh: return QColor(0xc8, 0x30, 0x2c);
    }
    // This is reached only for a value outside the four listed bands.
    return Qt::gray;
}

void CRunChart::SetTable(const kestrum::FunctionTable& table) {
    // Both vectors are stored before the Fill methods run, because those methods read them and
    // Bins() and TopFiles() return them.
    m_bins = kestrum::complexityHistogram(table);
    m_topFiles = kestrum::mostComplexFiles(table, kTopFileCount);
    FillHistogram();
    FillFiles(table);
}

void CRunChart::FillHistogram() {
    ClearChart(m_histogram);
    auto sets = BandSets();
    QStringList labels;
    long long highest = 0;
    for (const kestrum::ComplexityBin& bin : m_bins) {
        labels << QString::fromStdString(kestrum::binLabel(bin));
        for (int b = 0; b < kestrum::kRiskBandCount; ++b)
            *sets[b] << (b == bin.band ? static_cast<qreal>(bin.count) : 0.0);
        highest = std::max(highest, bin.count);
    }
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.9);
    for (QBarSet* set : sets)
        series->append(set);
    m_histogram->addSeries(series);

    auto* bins = new QBarCategoryAxis;
    bins->setTitleText(QStringLiteral("Cyclomatic complexity"));
    bins->append(labels);
    bins->setLabelsAngle(-90); // every label readable in a narrow pane
    QValueAxis* counts = CountAxis(QStringLiteral("Functions"), highest);
    m_histogram->addAxis(bins, Qt::AlignBottom);
    m_histogram->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(bins);
    series->attachAxis(counts);
}

void CRunChart::FillFiles(const kestrum::FunctionTable& table) {
    ClearChart(m_files);
    auto sets = BandSets();
    QStringList names;
    int highest = 0;
    // A horizontal chart draws its first category at the bottom: the most
    // complex file goes last, so that it stands on top.
    for (auto it = m_topFiles.rbegin(); it != m_topFiles.rend(); ++it) {
        // When the path has no slash, lastIndexOf returns -1, so mid(0) keeps the whole path as
        // the name.
        const QString path = QFile::decodeName(QByteArray::fromStdString(table.filePath(it->file)));
        QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // Categories must be unique: files of the same name get their rank.
        while (names.contains(name))
            name += QLatin1Char(' ');
        // Example: a second file named util.cpp is listed as "util.cpp " with a trailing space,
        // and a third gets two spaces.
        names << name;
        const kestrum::RiskBand band = kestrum::riskBandOf(it->maxCc);
        for (int b = 0; b < kestrum::kRiskBandCount; ++b)
            *sets[b] << (b == band ? static_cast<qreal>(it->maxCc) : 0.0);
        highest = std::max(highest, it->maxCc);
    }
    auto* series = new QHorizontalStackedBarSeries;
    series->setBarWidth(0.8);
    for (QBarSet* set : sets)
        series->append(set);
    m_files->addSeries(series);
    // The band colours are named only in the histogram's legend.
    m_files->legend()->setVisible(false);

    auto* files = new QBarCategoryAxis;
    files->append(names);
    QValueAxis* cc = CountAxis(QStringLiteral("max CC"), highest);
    m_files->addAxis(files, Qt::AlignLeft);
    m_files->addAxis(cc, Qt::AlignBottom);
    series->attachAxis(files);
    series->attachAxis(cc);
}

void CRunChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Side by side in a wide pane, one above the other in a tall one.
    const QSize size = event->size();
    // Example: a 300 by 500 pane stacks the charts vertically, while a square pane keeps them side
    // by side.
    m_layout->setDirection(size.height() > size.width() ? QBoxLayout::TopToBottom
                                                        : QBoxLayout::LeftToRight);
}

QByteArray CRunChart::ImageBytes(bool svg) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // The size and the view box both match the widget's own rectangle, so the SVG's
        // coordinates are the widget's pixels.
        generator.setSize(size());
        generator.setViewBox(rect());
        generator.setTitle(QStringLiteral("Kestrum run chart"));
        QPainter painter;
        // If the painter cannot start on the generator, the caller gets empty bytes and no partial
        // SVG.
        if (!painter.begin(&generator))
            return {};
        render(&painter);
        painter.end();
    } else if (!grab().save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}
