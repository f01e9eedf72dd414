#include "hub/Languages.h"

// The language of the code: every text is its own key, so the table has no rows.
namespace hub::texts
{
extern const Language english;

const Language english {
    "en",
    "English",
    nullptr,
    0,
    singularAndPlural,
    { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" },
    '.',
};
} // namespace hub::texts
