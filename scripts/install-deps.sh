#!/bin/sh
# Installs the Debian packages that building, running, testing and packaging the game
# need (clang and its libFuzzer runtime for the fuzz targets; Xvfb, and libX11 and libXtst
# that the window tests load to act as another X client; libdbus for keth-mail's desktop
# notices, and dbus-daemon for their tests). Works as root or through sudo.
set -e
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The e-mail tests start their own Postfix and Dovecot on loopback ports; the system
# services of those packages are neither needed nor wanted. While installing, a
# policy-rc.d keeps the package scripts from starting them (containers have no init to
# start them anyway), and Postfix is told to install without a system configuration.
policy=/usr/sbin/policy-rc.d
made_policy=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
  made_policy=yes
fi
remove_policy() { if [ -n "$made_policy" ]; then $SUDO rm -f "$policy"; fi; }
trap remove_policy EXIT
printf '%s\n' \
  'postfix postfix/main_mailer_type select No configuration' \
  'postfix postfix/mailname string localhost' | $SUDO debconf-set-selections

$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config \
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux \
  libgtest-dev libbenchmark-dev xvfb xauth libx11-6 libxtst6 xdotool openbox xfwm4 \
  libcurl4-openssl-dev libssl-dev ca-certificates openssl \
  libdbus-1-dev dbus-daemon \
  postfix dovecot-imapd dovecot-lmtpd \
  dpkg-dev lintian desktop-file-utils appstream groff-base man-db \
  clang libclang-rt-dev
