#pragma once
// The running application's name, for the captions of boxes shown from below the application
// object (an exception's report); empty before the application exists.
const char* AfxGetAppName();
