// Today's settlement statement at a customer's login: shown, and confirmed
// when his broker asks for it. A connection lost on the way leaves the step
// owed to the next login: the question is asked again, or the customer's
// answer is sent on the new session.
#pragma once

#include "platform/appframe/CWnd.h"

enum class StatementOutcome {
    // Confirmed, or nothing to confirm: the customer trades.
    settled,
    // A required confirmation refused, or the statement unreadable: the program ends.
    refused,
    // The connection went on the way: the next login does what is owed.
    owed,
};

// What a lost connection left owed.
enum class StatementOwed {
    nothing,
    // The question, asked again once logged in.
    question,
    // The customer's 认可, sent once logged in.
    confirmation,
};
extern StatementOwed OwedStatement;

// The confirmation for the logged-in customer, its dialog owned by `parent`.
StatementOutcome ConfirmTodaysStatement(win::CWnd *parent);
// What a lost connection left owed, after a new login.
StatementOutcome SettleOwedStatement(win::CWnd *parent);
