#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>

// One undo step of an edit the model has already made: pushing it does nothing (the edit
// is done), undo and redo run the given actions. Each action may learn what it needs for
// the other one at the time it runs.
class ModelUndoCommand : public QUndoCommand
{
public:
    ModelUndoCommand(const QString &actionName, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(actionName)
        , m_undo(std::move(undo))
        , m_redo(std::move(redo))
    {
    }

    void undo() override { m_undo(); }
    void redo() override
    {
        if (m_pushed)
            m_redo();
        m_pushed = true;
    }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    bool m_pushed = false;
};
