#include "shell/SentResize.h"

#include "icom/Intercom.h"
#include "shell/LinkOutcome.h"

CSentResize::CSentResize() = default;
CSentResize::~CSentResize() = default;

void CSentResize::Sent(const CIntercom& applied, bool madeDefault)
{
    Forget();
    m_applied = std::make_unique<CIntercom>(applied);
    m_madeDefault = madeDefault;
}

void CSentResize::Forget()
{
    m_applied.reset();
    m_madeDefault = m_refused = m_givenUp = m_described = false;
}

CSentResize::Verdict CSentResize::Refused(uintptr_t flags)
{
    Verdict verdict;
    verdict.text = ResizeFailedText(flags);
    if (!m_applied)
        return verdict;
    m_refused = true;
    // A description the intercom sent before it answered is in use already.
    if (m_described) {
        verdict.restoreDefault = m_madeDefault;
        Forget();
    }
    return verdict;
}

CSentResize::Verdict CSentResize::GivenUp()
{
    Verdict verdict;
    if (!m_applied || m_refused)
        return verdict;
    m_givenUp = true;
    if (m_described) {
        verdict.text = ResizeNotTakenText();
        verdict.restoreDefault = m_madeDefault;
        Forget();
    }
    return verdict;
}

CSentResize::Verdict CSentResize::Differs(const CIntercom& current, std::optional<uint8_t> resultFlags)
{
    Verdict verdict;
    if (!m_applied) {
        verdict.announce = true;
        return verdict;
    }
    if (resultFlags && *resultFlags == 0) {
        // Taken: the intercom reporting the applied description is no news,
        // any other is a resize of its own.
        verdict.announce = !CIntercom::IsSameAs(current, *m_applied);
        Forget();
        return verdict;
    }
    if (m_refused || resultFlags) {
        // The refusal is told by its own message, once.
        verdict.restoreDefault = m_madeDefault;
        Forget();
        return verdict;
    }
    if (m_givenUp) {
        verdict.text = ResizeNotTakenText();
        verdict.restoreDefault = m_madeDefault;
        Forget();
        return verdict;
    }
    // No answer yet: the intercom described itself before it took the
    // request; what it answers decides what the operator is told.
    m_described = true;
    return verdict;
}
