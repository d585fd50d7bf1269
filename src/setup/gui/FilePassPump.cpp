#include "setup/gui/FilePassPump.h"

#include <QCoreApplication>

bool FilePassPump::Due()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_pumped && now - m_last < kInterval)
        return false;
    m_pumped = true;
    m_last = now;
    return true;
}

void FilePassPump::Run()
{
    QCoreApplication::processEvents(m_withUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void ScanPump::ShowProgress(long long, long long)
{
    if (m_pump.Due())
        m_pump.Run();
}
