/*
 * Builds the parameter table at compile time by expanding the one parameter list macro once per
 * use: the item texts, a count check, the ParameterInfo rows and the document order. From the
 * document order it derives the writer order, the parameter indices in the order of their places
 * in the document, and a static_assert refuses to build when a place is left empty. The lookups
 * then turn stored values into list item ids and texts, and give everything else a two-decimal
 * text.
 */
#include "ParameterTable.h"

#include <array>
#include <cmath>
#include <iterator>

namespace
{
// The item texts of each parameter, named after it; a list's in value order.
namespace ItemTexts
{
// Each parameter gets an array of its own, named after its identifier; only a list's row points at
// it.
#define KIV_ITEM_TEXTS(identifier, name, kind, positions, startup, order, missing, locked, meta, items)                \
    constexpr const char* identifier[] = items;
KIV_PARAMETERS (KIV_ITEM_TEXTS)
#undef KIV_ITEM_TEXTS
} // namespace ItemTexts

// A parameter that is not a list passes at once; a list whose item count differs from its
// positions fails to compile.
#define KIV_LIST_ITEM_COUNT(identifier, name, kind, positions, ...)                                                    \
    static_assert (ParameterKind::kind != ParameterKind::list || std::size (ItemTexts::identifier) == positions,       \
                   "a list has one item text for each position");
KIV_PARAMETERS (KIV_LIST_ITEM_COUNT)
#undef KIV_LIST_ITEM_COUNT

constexpr ParameterInfo table[] = {
#define KIV_INFO(identifier, name, kind, positions, startup, order, missing, locked, meta, items)                      \
    { name,                                                                                                            \
      #identifier,                                                                                                     \
      order > 0 ? #identifier : nullptr,                                                                               \
      ParameterKind::kind,                                                                                             \
      positions,                                                                                                       \
      ParameterKind::kind == ParameterKind::list ? ItemTexts::identifier : nullptr,                                    \
      meta,                                                                                                            \
      startup,                                                                                                         \
      missing,                                                                                                         \
      locked },
    KIV_PARAMETERS (KIV_INFO)
#undef KIV_INFO
};
// One row for each parameter index, so get can index the table directly for any valid index.
static_assert (std::size (table) == numParameters);

// Where the state document writes each parameter, from 1; 0 when never saved.
constexpr int documentOrder[] = {
#define KIV_DOCUMENT_ORDER(identifier, name, kind, positions, startup, order, ...) order,
    KIV_PARAMETERS (KIV_DOCUMENT_ORDER)
#undef KIV_DOCUMENT_ORDER
};

// The number of parameters with a positive document place, which is also the length of the writer
// order.
constexpr int countSaved()
{
    int count = 0;
    for (const int order : documentOrder)
        count += order > 0 ? 1 : 0;
    return count;
}

// Places start at -1 so that an unclaimed one shows; each saved index goes to place order - 1, and
// an order beyond the count is skipped. Example: orders {2, 0, 1} give a count of 2 and the writer
// order [2, 0].
constexpr std::array<int, countSaved()> makeWriterOrder()
{
    std::array<int, countSaved()> order {};
    for (auto& index : order)
        index = -1;
    for (int i = 0; i < numParameters; ++i)
        if (documentOrder[i] > 0 && documentOrder[i] <= countSaved())
            order[(size_t) (documentOrder[i] - 1)] = i;
    return order;
}

constexpr auto writerOrderOfTable = makeWriterOrder();

// A -1 left anywhere means two parameters claimed one place, or an order was out of range.
constexpr bool everyPlaceTakenOnce()
{
    for (const int index : writerOrderOfTable)
        if (index < 0)
            return false;
    return true;
}
static_assert (everyPlaceTakenOnce(), "the saved parameters take the document's places 1 to n, one each");
} // namespace

const int* const ParameterTable::writerOrder = writerOrderOfTable.data();
const int ParameterTable::numSavedParameters = (int) writerOrderOfTable.size();

const ParameterInfo& ParameterTable::get (int index)
{
    return table[index];
}

// An invalid index is treated as a parameter with one step.
int ParameterTable::itemIdForValue (float value, int index)
{
    return positionForValue (value, isValidIndex (index) ? table[index].steps() : 1) + 1;
}

float ParameterTable::valueForItemId (int itemId, int index)
{
    const int steps = isValidIndex (index) ? table[index].steps() : 1;
    // With one step or fewer, the result is 0 whatever the item id.
    return steps > 1 ? valueForPosition (itemId - 1, steps) : 0.0f;
}

juce::String ParameterTable::itemText (int index, int itemId)
{
    // Non-lists have no item texts, so they always give an empty string here.
    if (! isValidIndex (index) || table[index].itemTexts == nullptr || itemId < 1 || itemId > table[index].steps())
        return {};
    return table[index].itemTexts[itemId - 1];
}

juce::String ParameterTable::decimalText (float value)
{
    // Half up in double precision: 0.125 gives 12.5 + 0.5 = 13 hundredths, "0.13"; 1.5 gives 150
    // hundredths, "1.50".
    const double hundredths = std::trunc ((double) value * 100.0 + 0.5);
    // Non-finite or huge values (only a document can hold them) still get a text.
    if (! (std::fabs (hundredths) < 1.0e15))
        return juce::String ((double) value);

    // The comparison above is written negated so that NaN fails it too and takes the fallback.
    const auto magnitude = (long long) std::fabs (hundredths);
    // The sign comes from the value, not from the rounded hundredths.
    juce::String text (value < 0.0f ? "-" : "");
    // Whole part, then the hundredths padded to two digits: 7 hundredths give "0.07".
    text << juce::String (magnitude / 100) << "." << juce::String (magnitude % 100).paddedLeft ('0', 2);
    return text;
}

juce::String ParameterTable::getTitle (int index)
{
    const juce::String name (get (index).displayName);
    // Only the LFO's invert switch has no name of its own.
    return name.isNotEmpty() || index != lfoinverted ? name : juce::String ("LFO Polarity");
}

juce::String ParameterTable::getValueText (int index, float value)
{
    if (! isValidIndex (index))
        return {};
    // A list value whose id falls outside the list gets an empty item text and drops through to
    // the decimal text.
    if (table[index].kind == ParameterKind::list)
    {
        const auto text = itemText (index, itemIdForValue (value, index));
        if (text.isNotEmpty())
            return text;
    }
    return decimalText (value);
}
