// Bughouse partner cooperation: the partner's tells and the help tells the
// engine sends back. Tells only set the shared partnership and search flags;
// thinking acts on them at its next decision.
#pragma once

// What partnerTell made of a tell.
constexpr int tellAnswered = 1;   // handled, and nothing more is to be said
constexpr int tellHandled = 0;
constexpr int tellUnknown = -1;

// One tell: its first word and its second (either may be empty), letter
// case aside. A move word is stored in partnerMove whether or not it is
// legal now.
int partnerTell(const char* word, const char* second);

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
