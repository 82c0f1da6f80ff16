// The centred dialog box of the start-up banner and the exit confirmation: save slot 1,
// columns 5 to 75, rows 10 to 15, in the dialog colour.
#pragma once

// Saves the area, frames it, hides the cursor and clears the inside.
void OpenCentredBox();
// Gives the area back.
void CloseCentredBox();
// The box with the exit confirmation's question, awaiting its key.
void OpenExitConfirmation();
