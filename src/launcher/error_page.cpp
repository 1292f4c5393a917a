/*
 * Builds the error page's HTML as one string, placing the maker's name and address from the
 * header's constants into a centred table whose last link asks for the close macro.
 */
#include "error_page.h"

namespace launcher {

std::string errorPageHtml() {
  // Copied into strings so that the string_views can be joined with +.
  std::string address(kMakerAddress);
  std::string maker(kMakerName);
  return "<html><body bgcolor=\"white\" text=\"#999999\" link=\"#006699\" vlink=\"purple\" "
         "alink=\"red\" leftmargin=\"0\" topmargin=\"0\">\n"
         "<table border=\"0\" width=\"100%\" height=\"100%\"><tr><td valign=\"middle\">"
         "<p align=\"center\"><font face=\"Verdana\"><b>Error Loading Page Content...</b></font>"
         "</p>\n"
         "<p align=\"center\"><font face=\"Verdana\" size=\"2\">" +
         maker + " CD launcher - <a href=\"" + address + "\" target=\"_blank\">" + address +
         "</a></font></p>\n"
         "<p align=\"center\"><a href=\"macro:close\">Close</a></p></td></tr></table></body>"
         "</html>\n";
}

}  // namespace launcher
