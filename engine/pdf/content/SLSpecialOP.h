// CSLSpecialOP, the save/restore marker of a content stream: it records the
// stream's save (1) and restore (0) operators as a bit sequence and, each
// time the page draws it, replays the next one on the output system, so the
// device's saved states follow the content's q and Q.
#pragma once

#include "pdf/content/SLGraphics.h"

#include <cstdint>
#include <vector>

class CSLSpecialOP : public ISLGraphics {
public:
    int32_t GetType() const override { return kSLGraphicsSpecialOP; }
    // Replays the operation at the cursor: a save pushes the output's save
    // handle, a restore pops one (nothing with none saved). After the last
    // operation of a closed marker the cursor returns to the start.
    void Draw(const SLDrawContext& context, CSLState* state) override;

    void RecordSave();
    // False (nothing recorded) when every save is already restored.
    bool RecordRestore();
    // Closes the marker: restores for every open save; answers how many.
    int32_t CloseAll();
    // Before a page is drawn: replay from the first operation.
    void Rewind();

    uint64_t GetOperationCount() const { return m_operations.size(); }
    uint64_t GetCursor() const { return m_cursor; }
    int32_t GetSaves() const { return m_saves; }
    int32_t GetRestores() const { return m_restores; }
    bool GetOperation(uint64_t index) const { return m_operations[index]; }

private:
    std::vector<bool> m_operations;
    std::vector<int32_t> m_savedHandles;
    bool m_rewind = false;
    uint64_t m_cursor = 0;
    int32_t m_restores = 0;
    int32_t m_saves = 0;
};
