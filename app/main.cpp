// Orbek: the desktop program of Kestrum.
#include "ListViewEx.h"
#include "MainFrm.h"
#include "Orbek.h"
#include "Platform.h"
#include "Resource.h"
#include "TreeViewEx.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    CQtPlatform platform;
    COrbekApp orbek(platform);
    if (!orbek.InitInstance(QApplication::arguments().mid(1))) {
        return 1;
    }

    // For the documentation: ORBEK_SCREENSHOT=<file.png> measures the project
    // named on the command line, if any, sorts the list by "max CC" with the
    // worst file first, saves a picture of the main window once it is
    // painted, and ends the program without storing any settings.
    const QString screenshot = qEnvironmentVariable("ORBEK_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(300, orbek.MainFrame(), [&orbek] {
            CMainFrame* frame = orbek.MainFrame();
            if (frame->ProjectTree()->topLevelItemCount() == 0)
                return;
            frame->OnCommand(ID_FILE_METRICS);
            const signed char* order = frame->MetricsList()->GetColumnOrder();
            for (int k = 0; k < frame->MetricsList()->GetColumnCount(); ++k) {
                if (order[k] == kestrum::ColMaxCc) {
                    frame->MetricsList()->SortByPosition(k); // ascending first,
                    frame->MetricsList()->SortByPosition(k); // then descending
                }
            }
            frame->MetricsList()->GetListCtrl().SelectItem(0);
        });
        QTimer::singleShot(2500, orbek.MainFrame(), [&orbek, screenshot] {
            const bool saved = orbek.MainFrame()->grab().save(screenshot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return QApplication::exec();
}
