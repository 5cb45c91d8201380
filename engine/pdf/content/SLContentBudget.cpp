/*
 * Holds the process-wide operator cap that new budgets copy, measures page boxes, and turns a
 * spent budget into one warning that names the bound.
 */
#include "pdf/content/SLContentBudget.h"

#include "foundation/EosDiagnostic.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Relaxed order is enough, because the cap is a lone number that announces no other data.
std::atomic<uint64_t> g_operatorCap{SLContentBudget::kMaxOperators};

}  // namespace

double SLPageArea(const double box[4])
{
    const double area = std::fabs(box[2] - box[0]) * std::fabs(box[3] - box[1]);
    return std::isfinite(area) ? area : 0;
}

uint64_t SLGetContentOperatorCap()
{
    return g_operatorCap.load(std::memory_order_relaxed);
}

void SLSetContentOperatorCap(uint64_t operators)
{
    g_operatorCap.store(operators, std::memory_order_relaxed);
}

void SLContentBudget::ReportSpent()
{
    if (reported)
        return;
    reported = true;
    // Operators stop counting as fine only above the bound, so this comparison tells which bound
    // ran out; when both did, the operators are named.
    const bool operatorsSpent = operators > maxOperators;
    char number[24];
    const uint64_t bound = operatorsSpent ? maxOperators : ItemBytesBound();
    const std::string text(number, std::to_chars(number, number + sizeof number, bound).ptr);
    const std::string message = operatorsSpent
                                    ? "page content reads more than " + text + " operators; the rest is skipped"
                                    : "page content records more than " + text +
                                          " bytes of graphics; the rest is skipped";
    EosReportDiagnostic(kEosDiagWarning, "pdf", message.c_str());
}
