// Bughouse partner cooperation: the partner's tells and the help tells the
// engine sends back. Tells only set the shared partnership and search flags;
// thinking acts on them at its next decision. The engine's turn: the
// searches, and after each the partnership's tells and sits.
#pragma once

#include "board/types.h"
#include "search/limits.h"
#include "search/observer.h"

class Board;
class SearchThread;

// What partnerTell made of a tell.
constexpr int tellAnswered = 1;   // handled, and nothing more is to be said
constexpr int tellHandled = 0;
constexpr int tellUnknown = -1;

// One tell: its first three words (any may be empty), letter case aside. A
// move word is stored in partnerMove whether or not it is legal now.
int partnerTell(const char* word, const char* second, const char* third = "");
// The engine is about to play m on b: a piece its partner needed that m
// captures is on its way, so the need is met.
void notePieceSent(const Board& b, Move m);

// Sends the help tell on a topic: "" lists the commands, "intro" greets a
// new partner.
void partnerHelp(const char* topic);

// Answers a tell that partnerTell did not know (the tell's text after
// "ptell"): an apology, unless it reads as talk or another program's own
// line, and once per first word a game, so that two programs never answer
// each other for ever.
void answerUnknownTell(const char* tell);
// A new game or partner: greetings and apologies may be said again.
void forgetPartnerTalk();

// The engine's move for the game board, with the bughouse sitting logic;
// each search of the turn (the first, and those after a wait or new hands)
// takes the limits turnLimits gives from the game as it then stands, and
// reports to `out`.
using TurnLimits = SearchLimits (*)();
void think(SearchThread& t, TurnLimits turnLimits, SearchObserver& out, Move& move);

// What one turn's partner decisions remember from search to search.
struct PartnerTurn {
    long long beganMs;            // the floor of a wait counts from here
    bool matedTellSent = false;
    bool playAsItStands = false;  // the floor came: play what the board offers
};
// After a bughouse search of the turn with `move` and `score`: the tells to
// the partner, and the sit for a piece (only while `mayWait`); sets
// searchControl.keepWaiting when the turn searches again.
void partnerDecides(Move move, int score, bool mayWait, PartnerTurn& turn);
// The turn is over: the sits it began end.
void endPartnerTurn();
