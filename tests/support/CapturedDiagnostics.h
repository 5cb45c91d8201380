// Collects the engine's diagnostics for the lifetime of the object: the
// engine's hook is replaced by one that keeps every message, and the hook
// that was there before comes back at the end.
#pragma once

#include "foundation/EosDiagnostic.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class CapturedDiagnostics {
public:
    struct Message {
        int level;
        std::string module;
        std::string text;
    };

    CapturedDiagnostics() { m_previous = EosSetDiagnosticHook(Keep, this, &m_previousContext); }
    ~CapturedDiagnostics() { EosSetDiagnosticHook(m_previous, m_previousContext); }
    CapturedDiagnostics(const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

    std::vector<Message> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    // The texts alone, joined by line feeds.
    std::string Text() const
    {
        std::string all;
        for (const Message& m : Messages()) {
            if (!all.empty())
                all += '\n';
            all += m.text;
        }
        return all;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }

private:
    static void Keep(int level, const char* module, const char* message, void* context)
    {
        auto* self = static_cast<CapturedDiagnostics*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_messages.push_back(Message{level, module, message});
    }

    EosDiagnosticHook m_previous = nullptr;
    void* m_previousContext = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

}  // namespace testsupport
