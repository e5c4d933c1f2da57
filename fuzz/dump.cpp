// The image decoder behind dump: any bytes, as a bank.bin or bank2.bin would be read. An image the decoder
// takes is compared with itself (no difference) and with the image of an empty configuration, as diff would.
#include "FuzzSupport.h"

#include "Commands.h"
#include "image/Bank2Decode.h"
#include "report/ConfigurationComparison.h"
#include "text/TextCatalog.h"

#include <QTextStream>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    Cli::dumpImage(bytes, QStringLiteral("fuzz.bin"), outStream, errStream);

    const TextCatalog &texts = TextCatalog::english();
    const Bank2Reading reading = DecodeBank2Image(bytes, QStringLiteral("fuzz.bin"), texts);
    if (reading.ok()) {
        if (!ConfigurationComparison::compareRecords(*reading.record, *reading.record, texts).same())
            std::abort();
        auto empty = std::make_unique<DeviceConfigRecord>();
        ResetDeviceConfig(*empty);
        ConfigurationComparison::compareRecords(*empty, *reading.record, texts).text(texts);
    }
    return 0;
}
