// The help tells. Their wording is what partners already know, odd blanks
// and spelling included.
#include <strings.h>

#include "common/flags.h"
#include "io/io.h"
#include "partner/partner.h"

namespace {

// Pairs a word the partner may ask about with the reply to it. The text is sent as it stands, so
// each line in it needs its own "tellics ptell " in front and a newline at the end.
struct HelpTopic {
    const char* topic;
    const char* text;
};

constexpr const char* sittingHelp =
    "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or my opponent. \n";
constexpr const char* needHelp =
    "tellics ptell need X (need n, need a rook) makes me take X for you; no X (no q) makes me keep X from your "
    "opponent; cancel forgets both.\n";
constexpr const char* sitHelp = "tellics ptell sit means to sit, go means to stop sitting. \n";

constexpr const char* tradeHelp =
    "tellics ptell trade makes me welcome every capture for you; don't trade (or no trades) makes me keep every "
    "piece from your opponent.\n";
// One text for four topics, since fast, slow, dead and x all set or clear the same
// partnerAskedFast flag in partnerTell.
constexpr const char* fastHelp =
    "tellics ptell fast makes me move quickly, slow as usual again; dead tells me you have no move until a piece "
    "comes, so I move quickly until you tell me x.\n";

// Topics are compared whole, so "sit" never finds "sitting" and the order of the entries does not
// matter while no topic appears twice.
constexpr HelpTopic helpTopics[] = {
    {"sitting", sittingHelp},
    {"frozen", sittingHelp},
    {"sit", sitHelp},
    {"go", sitHelp},
    {"flag", "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I forget).\n"},
    {"abort", "tellics ptell Use abort to make me offer or accept an abort request\n"},
    {"need", needHelp},
    {"trade", tradeHelp},
    {"fast", fastHelp},
    {"slow", fastHelp},
    {"dead", fastHelp},
    {"x", fastHelp},
    {"no", needHelp},
    {"",
     "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also If you "
     "tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"
     "tellics ptell I also understand need/no, trade/don't trade, fast/slow and dead/x.\n"},
};

}  // namespace

// partnerTell passes the word after "help": "help FROZEN" sends sittingHelp, and a word not in the
// table gets an apology naming it.
void partnerHelp(const char* topic) {
    if (!strcasecmp(topic, "intro")) {
        // With an address set, the line ends in the address without a full stop; with none, it
        // ends "understand.".
        outputf("tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand%s%s%s\n",
                webPageAddress[0] ? " and please visit " : "", webPageAddress, webPageAddress[0] ? "" : ".");
        return;
    }
    for (const HelpTopic& h : helpTopics) {
        if (!strcasecmp(topic, h.topic)) {
            output(h.text);
            return;
        }
    }
    // The topic is the partner's own text, so it goes back through echoText, as in
    // answerUnknownTell.
    char echo[echoBufferSize];
    outputf("tellics ptell Sorry I don't have help on %s\n", echoText(topic, echo));
}
