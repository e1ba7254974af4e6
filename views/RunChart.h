// CRunChart: a picture of the last file metrics run. On the left the
// distribution of function complexity as a histogram whose bars take the
// colour of their risk band; on the right the files with the most complex
// functions. It can be saved as a PNG or SVG image.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "run/core/complexity_bins.h"

class QBoxLayout;
class QChart;
class QChartView;

class CRunChart : public QWidget {
    Q_OBJECT
public:
    // How many files the right-hand chart lists.
    static constexpr int kTopFileCount = 10;

    explicit CRunChart(QWidget* parent = nullptr);

    // Draws the charts anew from a run's functions.
    void SetTable(const kestrum::FunctionTable& table);

    // What the charts show, for tests and the status line.
    const std::vector<kestrum::ComplexityBin>& Bins() const { return m_bins; }
    const std::vector<kestrum::FileComplexity>& TopFiles() const { return m_topFiles; }
    QChart* Histogram() const { return m_histogram; }
    QChart* FilesChart() const { return m_files; }

    // The bytes of the picture: SVG when `svg`, PNG otherwise. Empty on failure.
    QByteArray ImageBytes(bool svg);

    // The colour of a risk band's bars.
    static QColor BandColour(kestrum::RiskBand band);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillHistogram();
    void FillFiles(const kestrum::FunctionTable& table);

    QChart* m_histogram;
    QChart* m_files;
    QChartView* m_histogramView;
    QChartView* m_filesView;
    QBoxLayout* m_layout;
    std::vector<kestrum::ComplexityBin> m_bins;
    std::vector<kestrum::FileComplexity> m_topFiles;
};
