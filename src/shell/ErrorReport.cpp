/*
 * Records restricted-operation errors by kind and picks between a beep and a request for the
 * information box. A report first stores its text and current kind, then runs one of the two
 * callbacks; ShowErrorInformation later reads that state, stores the answer as the kind's
 * suppressed flag and drops the current kind. The flags travel to and from the preferences as a
 * bit array indexed by kind. The two free functions at the end use none of this state.
 */
#include "shell/ErrorReport.h"

ErrorReporter::ErrorReporter(std::function<void()> showInfo, std::function<void()> beep)
    : m_showInfo(std::move(showInfo)), m_beep(std::move(beep))
{
}

void ErrorReporter::ReportError(int kind, const std::string& text)
{
    if (kind < 0 || kind >= kErrorKindCount)
        return;
    // Kind and text are stored before either callback runs, because showInfo may lead straight to
    // ShowErrorInformation, which reads both.
    m_currentKind = kind;
    m_texts[size_t(kind)] = text;
    if (m_suppressed[size_t(kind)]) {
        if (m_beep)
            m_beep();
    } else if (m_showInfo) {
        m_showInfo();
    }
}

std::string ErrorReporter::GetCurrentErrorText() const
{
    if (m_currentKind < 0 || m_currentKind >= kErrorKindCount)
        return {};
    return m_texts[size_t(m_currentKind)];
}

bool ErrorReporter::IsErrorSuppressed(int kind) const
{
    return kind >= 0 && kind < kErrorKindCount && m_suppressed[size_t(kind)];
}

void ErrorReporter::SetErrorSuppressed(int kind, bool on)
{
    if (kind >= 0 && kind < kErrorKindCount)
        m_suppressed[size_t(kind)] = on;
}

void ErrorReporter::ShowErrorInformation(const std::function<bool(const std::string&, bool)>& ask)
{
    if (m_showing)
        return;
    const std::string text = GetCurrentErrorText();
    if (!text.empty()) {
        m_showing = true;
        // The kind is copied before ask runs: a report arriving while the box is open changes
        // m_currentKind, and the answer must go to the kind whose text was shown.
        const int kind = m_currentKind;
        SetErrorSuppressed(kind, ask(text, IsErrorSuppressed(kind)));
        m_showing = false;
    }
    // Cleared even when there was no text, so repeating the command finds an empty text and does
    // not ask again.
    m_currentKind = -1;
}

CBitArray ErrorReporter::SuppressedSet() const
{
    CBitArray set(kErrorKindCount);
    for (int i = 0; i < kErrorKindCount; ++i)
        set.SetAt(i, m_suppressed[size_t(i)]);
    return set;
}

// Overwrites each flag instead of merging with the old ones; bits at or beyond kErrorKindCount are
// ignored.
void ErrorReporter::LoadSuppressedSet(const CBitArray& set)
{
    // A shorter stored set leaves the kinds beyond it shown.
    for (int i = 0; i < kErrorKindCount; ++i)
        m_suppressed[size_t(i)] = i < set.GetSize() && set.GetAt(i);
}

const char* RestrictedErrorText(int kind)
{
    // The position in the table is the kind number, so kind 2 gives the communications errors
    // text. A new text must go at the index of its kind.
    static const char* const texts[kErrorKindCount] = {
        "Firmware download is restricted.",
        "Clear trunk assigns is restricted.",
        "Clear communications errors is restricted.",
        "First birthday is restricted.",
        "Message trace ability is restricted.",
        "Communications statistics is restricted.",
        "Memory view is restricted.",
        "That assignment is restricted.",
        "Access to the keypanels view is restricted.",
        "Access to that alpha view is restricted.",
        "\nHowever, server mode is restricted, so this request cannot be completed.\n",
        "The intercom is currently configured to use look-up alphas. Unless you are using this feature to "
        "support RN9400+ keypad programming sequences (which require a special version of keypanel "
        "firmware), it is recommended that you reconfigure the intercom and disable look-up alphas.",
        "The debug terminal window is restricted.",
        "Removing \"Trunk Port\" status is restricted.",
        "Changes to the logging directory are restricted.",
    };
    return kind >= 0 && kind < kErrorKindCount ? texts[kind] : "";
}

std::string MakeFilePath(const std::string& directory, const std::string& name, const std::string& extension)
{
    std::string out = directory;
    // For name "a" and extension "txt", "C:" gives "C:a.txt" and "C:\dir" gives "C:\dir\a.txt".
    // The extension is passed without its dot.
    if (!directory.empty() && directory.back() != '\\' && directory.back() != ':')
        out += '\\';
    out += name;
    if (!extension.empty())
        out += "." + extension;
    return out;
}
