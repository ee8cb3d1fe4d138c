#include "common/flags.h"

int xboardMode = 0;
int uciMode = 0;
int gameInProgress = 0;
int forceMode = 0;
int analyzeMode = 0;
int ponderOn = 0;
int crazyhouseMode = 0;
int havePartner = 0;
int gameEndSent = 0;
int learningOn = 0;
int ratingDiff = 0;

int protocolVersion = 1;
int postThinking = 1;
int positionRefused = 0;

int partnerSitting = 0;
int partnerSaidGo = 0;
int engineSitting = 0;
int sittingTellSent = 0;
int askedPartnerToSit = 0;
int partnerMove = 0;
int sittingWake = 0;

std::atomic<int> stopSearch{0};
int moveNow = 0;
int keepWaiting = 0;
int pondering = 0;

double timeLimit = 0;
double fixedMoveMs = 0;
int levelMoves = 0;
double levelIncrementMs = 0;
int movesToGoNow = 0;

long long totalSearches = 0;
long long totalQuiesces = 0;
long long totalThinkMs = 0;
int advantagePly = 0;
