/*
 * Turns manualtrade's command line into the label of the button to press, plus the edits and list
 * choices to apply to the trade dialog. Edit options are matched against kEditOptions and carry
 * their value through as text. List options are matched against kListOptions and turned into the
 * position of the matching item in CTradeDialog's own item tables, so an item can be named by its
 * code or by its text. Parse stops at the first problem and returns nothing, with the message in
 * error.
 */
#include "tools/manualtrade/ManualTradeOptions.h"

#include "agent/TradeDialog.h"

#include <span>
#include <string_view>

namespace {

using SListItem = CTradeDialog::SListItem;

// An option that fills an edit of the trade dialog.
struct SEditOption {
    std::string_view option;
    const char* edit;
};
// Maps each option to the object name of the edit it fills; ManualTradeScript finds the edit by
// that name.
constexpr SEditOption kEditOptions[] = {
    {"--amount", "amount"},   {"--service-charge", "serviceCharge"}, {"--tax", "tax"},
    {"--tax-free", "taxFree"}, {"--org-au-no", "orgAuNo"},           {"--org-date", "orgDate"},
    {"--installment", "installment"},
};

// An option that picks an item of one of its lists, by the item's code or its text.
struct SListOption {
    std::string_view option;
    const char* list;
    std::span<const SListItem> items;
};
// The item spans are CTradeDialog's own tables, so a position computed here indexes the same list
// the dialog uses.
constexpr SListOption kListOptions[] = {
    {"--purpose", "purpose", CTradeDialog::kPurposes},
    {"--method", "method", CTradeDialog::kMethods},
    {"--reason", "cancelReason", CTradeDialog::kReasons},
};

// Matching is exact and case-sensitive. Within one item the code is tried before the text, and the
// first item that matches wins.
int PositionOf(std::span<const SListItem> items, std::string_view value)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (value == items[i].code || value == items[i].text)
            return static_cast<int>(i);
    return -1;
}

} // namespace

const char* SManualTradeOptions::Usage()
{
    return "usage: manualtrade credit|cash [options]\n"
           "  runs the agent's manual trade once: fills the trade dialog, presses \"신용\" (credit)\n"
           "  or \"현금\" (cash) and handles the result as the agent does (message boxes, activity\n"
           "  log, receipt on the printer port of the settings)\n"
           "  --amount N             거래금액 (the dialog starts at \"0\", which it refuses)\n"
           "  --service-charge N     봉사료      --tax N   세금      --tax-free N   비과세\n"
           "  --installment MM       할부 (credit; \"00\" when not given)\n"
           "  --org-au-no TEXT       원승인번호 of the trade to cancel\n"
           "  --org-date YYYYMMDD    원승인일자 of the trade to cancel\n"
           "  --purpose ITEM         용도구분: 0 사용안함, 1 개인, 2 법인, 3 자진발급, 4 원청징수\n"
           "  --method ITEM          결재방법: S 카드결재, K 번호입력\n"
           "  --reason ITEM          취소사유: 0 사용안함, 1 거래취소, 2 오류발급, 3 기타\n"
           "  --offscreen            no windows: message boxes go to stderr\n"
           "  ITEM is the code or the item's text.\n"
           "exit status: 0 the engine returned 0; 1 the engine returned a failure or the dialog\n"
           "refused the input; 2 usage; 3 another trade window is open\n";
}

std::optional<SManualTradeOptions> SManualTradeOptions::Parse(int argc, char** argv, std::string& error)
{
    SManualTradeOptions options;
    // argv[1] must be the trade kind. It picks the button label, which Play later matches against
    // the dialog's button text.
    if (argc < 2) {
        error = "credit or cash?";
        return std::nullopt;
    }
    const std::string_view kind = argv[1];
    if (kind == "credit")
        options.button = "신용";
    else if (kind == "cash")
        options.button = "현금";
    else {
        error = "credit or cash, not " + std::string(kind);
        return std::nullopt;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        // --offscreen is the only option that takes no value.
        if (option == "--offscreen") {
            options.offscreen = true;
            continue;
        }
        // Every other option, even an unknown one, takes the next argument as its value. An
        // unknown option given last is therefore reported as needing a value.
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        bool known = false;
        for (const SEditOption& edit : kEditOptions)
            if (option == edit.option) {
                // Edits keep command-line order. A repeated option adds a second entry, and
                // because Play applies them in order, the last one wins.
                options.edits.emplace_back(edit.edit, value);
                known = true;
            }
        for (const SListOption& list : kListOptions)
            if (option == list.option) {
                const int position = PositionOf(list.items, value);
                if (position < 0) {
                    error = std::string(option) + ": no item " + std::string(value);
                    return std::nullopt;
                }
                // The position is stored instead of the value, so the script can select it without
                // a lookup.
                options.choices.emplace_back(list.list, position);
                known = true;
            }
        if (!known) {
            error = "unknown option " + std::string(option);
            return std::nullopt;
        }
    }
    return options;
}
