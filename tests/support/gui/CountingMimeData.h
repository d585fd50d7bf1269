#pragma once
// Data of another program on the clipboard, counting every question put to
// it. An owner that is silent gives no formats to the first question, as an
// X11 owner that does not answer in time, and answers the later ones.

#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

class CountingMimeData : public QMimeData {
public:
    CountingMimeData(std::shared_ptr<int> questions, bool silentAtFirst)
        : m_questions(std::move(questions)), m_silent(silentAtFirst)
    {
    }
    QStringList formats() const override
    {
        ++*m_questions;
        if (m_silent) {
            m_silent = false;
            return {};
        }
        return QMimeData::formats();
    }
    bool hasFormat(const QString& type) const override
    {
        ++*m_questions;
        return QMimeData::formats().contains(type);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        ++*m_questions;
        return QMimeData::retrieveData(type, metaType);
    }

private:
    std::shared_ptr<int> m_questions;
    mutable bool m_silent;
};
