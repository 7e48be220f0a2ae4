#pragma once

namespace nv {

// How a field's values are shown: through the display patterns of the application state
// (prices, quantities, amounts), as "yyyy-MM-dd" dates, "yyyy-MM-dd hh:mm:ss" stamps,
// "是"/"否" flags, whole numbers or plain text. Bill kinds and print data share it.
enum class FieldFormat { Text, Date, Stamp, Flag, Integer, Money, Price, Count };

}
