#pragma once

#include "EdsSyntax.h"

// The rule that gives a slave's N Byte IN and N Byte OUT from the [IO_Info] section of a data sheet whose
// syntax was read: the connection the converter uses and the entries it may take for it.
namespace Eds {

// The most input or output bytes the converter takes from one slave.
constexpr int MaxBytesPerSlave = 455;
// InputN and OutputN: N is a connection number of the device, 1 to 65535, written without leading
// zeros; 0 in a connection entry means none.
constexpr int MaxEntryNumber = 65535;

// N of an InputN or OutputN keyword (kind "Input" or "Output", letter case aside), or 0 when the
// keyword is not one: the one rule for entry numbers, for the default entry and for the choices.
int entryNumber(QStringView keyword, QStringView kind);

// A count or code as a data sheet writes it: decimal digits, or hexadecimal ones after 0x.
std::optional<qint64> fieldNumber(const QString &field);

// The I/O connection types, by their bit in the connection masks.
enum class Connection {
    Poll = 0x1,
    Strobe = 0x2,
    ChangeOfState = 0x4,
    Cyclic = 0x8,
};

// One InputN or OutputN entry: N (0 for none), its size and its name.
struct IoEntry
{
    int number = 0;
    int bytes = 0;
    QString name;
};

// What the import shows and fills.
struct Device
{
    QString productName;
    QString vendorName;
    QString vendorCode;  // in decimal, empty when the file has none
    QString productCode; // in decimal, empty when the file has none
    QString revision;    // major.minor, the minor in three digits ("1.003"); empty without MajRev
    Connection connection = Connection::Poll;
    // The entries the connection may use, by N: the default one and the others whose type mask
    // names the connection. A connection without one (entry number 0, or a strobe's output) has
    // the single entry {0, 0 bytes}.
    QVector<IoEntry> inputs;
    QVector<IoEntry> outputs;
    int defaultInput = 0; // index in inputs
    int defaultOutput = 0;

    int inputBytes() const { return inputs.value(defaultInput).bytes; }
    int outputBytes() const { return outputs.value(defaultOutput).bytes; }
};

// Fills the device's connection and its entries from [IO_Info]; the finding (with its line) that stops the
// import when the section does not give both counts.
std::optional<Problem> chooseConnection(const Section &ioInfo, const TextCatalog &catalog, Device *device);

} // namespace Eds
