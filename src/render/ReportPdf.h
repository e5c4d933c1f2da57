#pragma once

#include "report/ConfigurationReport.h"
#include "report/ReportProgress.h"

#include <QByteArray>

// The configuration report as a PDF: A4 portrait, the configuration's name and "n / N" at the foot of
// every page, each section from a new page, a table's header row again on each page it runs onto.
// Every word is kept: a text is wrapped at its words, a word wider than its column anywhere, a line
// break stays one, and a row or paragraph taller than what is left of a page goes on on the next.
// Painted row by row rather than through a rich-text document, so that the largest register map
// stays quick and its size proportional to its rows.
namespace ReportPdf {

struct Result
{
    QByteArray bytes;
    int pages = 0;
    bool cancelled = false; // stopped on request: no bytes
};

// Needs a QGuiApplication (the fonts come from its platform; "offscreen" will do). Throws AppError
// when there is none. Any thread may render; progress, when given, is counted in rows and blocks of
// both passes, and a request to stop is honoured after the row at hand.
Result render(const ReportContent &report, ReportProgress *progress = nullptr);

} // namespace ReportPdf
