#pragma once

#include "DialogBase.h"
#include "report/ConfigurationComparison.h"

#include <functional>
#include <optional>

class QLabel;
class QTreeWidget;

// "Compare…": what changed from another configuration or a bank2.bin (old) to the active configuration
// (new), read-only. The differences are a tree grouped by section (communication settings, slaves,
// registers) with the item, the field and both values; the notes and the summary line are beside it.
// They can be copied as text or saved as HTML or PDF by the report's renderers. Nothing is written into
// either configuration.
class TFCompare : public DialogBase
{
    Q_OBJECT
public:
    explicit TFCompare(AppContext &context, QWidget *parent = nullptr);
    void Set_Lang() override;

    // The folder, the bank2.bin and the file to save to, each given a place to start from; empty when the
    // user gives none. Tests replace them.
    std::function<QString(const QString &start)> chooseConfiguration;
    std::function<QString(const QString &start)> chooseImage;
    std::function<QString(const QString &suggested)> chooseSaveFile;

    // The active configuration compared with that configuration folder or bank2.bin. Throws AppError with
    // the message when it cannot be read; the list is then empty.
    void compareWith(const QString &older);
    // With the images in its own bin folder: do the compiled images still match the documents?
    void compareWithOwnImages();
    const std::optional<ConfigurationComparison::Result> &result() const { return m_result; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearResult();
    void showResult();
    void saveResult();

    std::optional<ConfigurationComparison::Result> m_result;

    QPushButton *Btn_Other_Configuration = nullptr;
    QPushButton *Btn_Image_File = nullptr;
    QPushButton *Btn_Own_Images = nullptr;
    QLabel *L_Compared = nullptr;
    QLabel *L_Notes = nullptr;
    QTreeWidget *TV_Differences = nullptr;
    QLabel *L_Summary = nullptr;
    QPushButton *Btn_Copy = nullptr;
    QPushButton *Btn_Save = nullptr;
    QPushButton *Btn_Close = nullptr;
};
