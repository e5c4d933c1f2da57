#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct AppContext;
class QThread;
class QWidget;

// What the main window's "Report..." button does: asks for the file (HTML or PDF by its type), makes the
// report of the active configuration's saved documents on a thread of its own while a progress window
// shows how far it has come and offers to stop, writes it there, and offers to open it in the desktop's
// viewer. A child of the window, so tests find it and replace its file chooser.
class ConfigurationReportWriter : public QObject
{
    Q_OBJECT
public:
    ConfigurationReportWriter(AppContext &context, QWidget &window);
    // Waits for the reports that were stopped and are still ending.
    ~ConfigurationReportWriter() override;

    // The file to write, offered with the suggested path; empty when the user gives none. Tests replace it.
    std::function<QString(const QString &suggested)> chooseFile;

    // Throws AppError when the documents cannot be read or the file cannot be written. Nothing is written
    // when the user stops it.
    void writeReport();

    // A PDF when the file's name ends in .pdf (any letter case), else HTML.
    static bool isPdf(const QString &path);

private:
    QString askFile(const QString &suggested);
    // The report's bytes, made on another thread; none when the user stopped it.
    std::optional<QByteArray> make(bool pdf);

    AppContext &m_ctx;
    QWidget &m_window;
    QVector<QPointer<QThread>> m_stopped;
};
