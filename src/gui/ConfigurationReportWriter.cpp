#include "ConfigurationReportWriter.h"

#include "Accessibility.h"
#include "ReportPdf.h"
#include "UserInputDiscarder.h"
#include "app/AppContext.h"
#include "base/AppError.h"
#include "base/SafeFile.h"
#include "image/CompileDriver.h"
#include "base/UserText.h"
#include "report/ConfigurationReport.h"
#include "report/ReportHtml.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// What the thread that makes a report hands back.
struct ReportJob
{
    ReportProgress progress;
    QByteArray bytes;
    QString error;
};

} // namespace

ConfigurationReportWriter::ConfigurationReportWriter(AppContext &context, QWidget &window)
    : QObject(&window)
    , m_ctx(context)
    , m_window(window)
{
    setObjectName(QStringLiteral("ConfigurationReportWriter"));
}

ConfigurationReportWriter::~ConfigurationReportWriter()
{
    for (const QPointer<QThread> &thread : std::as_const(m_stopped)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

bool ConfigurationReportWriter::isPdf(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

QString ConfigurationReportWriter::askFile(const QString &suggested)
{
    if (chooseFile)
        return chooseFile(suggested);
    const QString html = m_ctx.text(1795);
    const QString pdf = m_ctx.text(1796);
    QFileDialog fileDialog(&m_window, m_ctx.text(1797), suggested, html + QStringLiteral(";;") + pdf);
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setFileMode(QFileDialog::AnyFile);
    // The chosen type gives the file its ending when the name has none.
    connect(&fileDialog, &QFileDialog::filterSelected, &fileDialog, [&](const QString &filter) {
        fileDialog.setDefaultSuffix(filter == pdf ? QStringLiteral("pdf") : QStringLiteral("html"));
    });
    fileDialog.setDefaultSuffix(QStringLiteral("html"));
    if (fileDialog.exec() != QDialog::Accepted)
        return QString();
    return fileDialog.selectedFiles().value(0);
}

std::optional<QByteArray> ConfigurationReportWriter::make(bool pdf)
{
    // The thread works on copies: the window may change its configuration or language meanwhile.
    auto job = std::make_shared<ReportJob>();
    QThread *thread = QThread::create([job, paths = m_ctx.paths, catalog = m_ctx.catalog, pdf] {
        // Nothing may leave a thread's function: every failure becomes the job's message.
        try {
            const ReportContent report = ConfigurationReport::build(paths, catalog);
            if (job->progress.cancelled)
                return;
            if (pdf)
                job->bytes = ReportPdf::render(report, &job->progress).bytes;
            else
                job->bytes = ReportHtml::render(report).toUtf8();
        } catch (const AppError &error) {
            job->error = error.message();
        } catch (const std::bad_alloc &) {
            job->error = QStringLiteral("Out of memory.");
        } catch (const std::exception &error) {
            job->error = QString::fromLocal8Bit(error.what());
        }
    });

    QProgressDialog progress(m_ctx.text(1900), m_ctx.text(1901), 0, 0, &m_window);
    progress.setObjectName(QStringLiteral("ReportProgress"));
    progress.setWindowTitle(m_ctx.text(1797));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // A short report is done before the window would show.
    progress.setMinimumDuration(400);
    progress.setValue(0);
    Accessibility::update(&progress, m_ctx.catalog);

    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &progress, [&] {
        const qint64 total = job->progress.total;
        if (total <= 0)
            return;
        constexpr int Steps = 1000;
        progress.setMaximum(Steps);
        progress.setValue(int(std::min<qint64>(Steps, job->progress.done * Steps / total)));
    });
    {
        // Until the progress window shows, what the user does in the windows is thrown away: the button
        // does not start a second report.
        const UserInputDiscarder discard(&progress);
        thread->start();
        poll.start();
        loop.exec();
        poll.stop();
    }
    if (!thread->isFinished()) {
        // Stopped: the thread ends after the row at hand and its report is thrown away.
        job->progress.cancelled = true;
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        m_stopped.append(thread);
        return std::nullopt;
    }
    thread->wait();
    delete thread;
    if (progress.wasCanceled())
        return std::nullopt;
    if (!job->error.isEmpty())
        throw AppError(UserText::isolatedIn(job->error, QDir::toNativeSeparators(m_ctx.paths.ProjectFolder)));
    return job->bytes;
}

void ConfigurationReportWriter::writeReport()
{
    const QString suggested =
        joinPath(m_ctx.paths.ProjectFolder, ConfigurationReport::defaultFileName(m_ctx.paths.ProjectName));
    const QString chosen = askFile(suggested);
    if (chosen.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(chosen);
    if (ConfigurationReport::overwritesConfiguration(m_ctx.paths, path)) {
        m_ctx.messages->error(m_ctx.text(1808).arg(UserText::isolated(path)));
        return;
    }
    // The images are read as a pair: one that a compile stopped between its two renames is put right first.
    if (const QString recovered = RecoverImagePair(m_ctx.paths.ProjectFolder, m_ctx.catalog); !recovered.isEmpty())
        m_ctx.messages->warning(recovered);
    const std::optional<QByteArray> bytes = make(isPdf(path));
    if (!bytes)
        return;
    try {
        SafeFile::write(path, *bytes);
    } catch (const AppError &error) {
        throw AppError(UserText::isolatedIn(error.message(), path));
    }
    if (m_ctx.messages->question(m_ctx.text(1798).arg(UserText::isolated(path))) && m_ctx.platform.urlOpener)
        m_ctx.platform.urlOpener->open(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)).toString());
}
