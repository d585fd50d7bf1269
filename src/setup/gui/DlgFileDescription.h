#pragma once
// "File Description": what a scanned setup file holds, per resource kind,
// with a warning when a file to be merged was made for another intercom
// size. Unless the user asked for a preview or there is a warning, it
// closes by itself with OK.

#include <QString>

#include "ui/gui/ZunDialog.h"

class CFileContents;
class QLabel;
class QTableWidget;

class CDlgFileDescription : public CZunDialog {
    Q_OBJECT
public:
    static constexpr uint16_t kTemplateId = 2250;

    CDlgFileDescription(const CFileContents& contents, const QString& path, bool checkSize, bool preview,
                        QWidget* parent = nullptr);

    // Runs modally; answers OK at once when there is nothing to show.
    int DoModal();

    bool WarningShown() const { return m_warningShown; }
    QTableWidget* List() const { return m_list; }
    QString Heading() const;

private:
    bool m_preview;
    bool m_warningShown = false;
    QLabel* m_heading;
    QLabel* m_warning;
    QLabel* m_icon;
    QTableWidget* m_list;
};
