#pragma once
// The entry screen: the first stage of every design pass. It asks for the
// oscillation frequency, the load resistance and the transistor polarity on
// the 80 x 25 text screen, checks frequency and load against the limits of
// the design and asks again until they are acceptable.
namespace quarlent {

struct DesignSession;

// On return either frequencyHz, loadOhms, polarity and transistorPart are
// set (a complete entry; the colours are then 15 on 1) or the abort flag
// holds "TRUE" (the user asked to start over). An answer beginning with
// "Q" ends the program through the console and does not return. Expects
// the inputs as the reset leaves them.
void enterParameters(DesignSession& session);

}  // namespace quarlent
