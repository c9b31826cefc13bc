# Sourced by the scripts that run Windows programs under Wine:
#   wine_server_up <prefix>   the prefix (made when missing) and one Wine server
#                             for all the programs that follow
#   wine_server_down          ends that server
# No .NET or HTML engine in the prefix: their installers would ask on a
# display. No menu builder: it runs whenever a server starts its session and
# writes menus and file types into $HOME. The server is up before the first program and ended after the
# last. Otherwise it comes and goes with the programs: the process that
# starts it hands it its output pipe, so a caller (ctest) waits out the
# server's linger on that program (and a test listing waits for ever on a
# server made persistent later), and a process that reaches a server in the
# middle of its exit dies before it runs. Nothing of ours holds a pipe to the
# server; the first command starts Wine's services.
wine_server_up() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

wine_server_down() {
  wineserver -k
  wineserver -w
  trap - EXIT
}
