#pragma once

#include <QtGlobal>

#include <atomic>

// How far the making of a report has come, read by the thread that shows it while another makes the
// report; that one may also ask the maker to stop. Counted in steps whose number the maker sets.
struct ReportProgress
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
};
