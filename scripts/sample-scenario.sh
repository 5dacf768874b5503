#!/usr/bin/env bash
# Prints the sample controller's scenario for tc65sim (see tools/README.md),
# the one scripts/run.sh starts the simulator with.
#
# The sample controller has something for every window: events in each
# register within the events window's default interval (the last days), two
# channels (the controller counts its ports from COM0, the window from COM1),
# closed and open inputs, a state text and an answer to AT+CSQ.
# Its outputs are only switched, never read, so they show the commands sent.
set -euo pipefail
# A local date-time as text, and as milliseconds on the controller's local
# scale (the wall-clock fields counted as if they were UTC).
at() { date -d "$1" +%Y-%m-%dT%H:%M:%S; }
ms() { echo $(($(date -u -d "$(at "$1")" +%s) * 1000)); }
cat <<JSON
{
  "station": {"address": "1AAA", "netId": 1, "type": 10},
  "controller": {
    "password": 5907,
    "inputs": 37,
    "events": {
      "0": [{"time": "$(at '-3 days 08:02')", "code": 5001, "arg": 33},
            {"time": "$(at '-1 day 14:40')", "code": 5003, "arg": 1}],
      "1": [{"time": "$(at '-2 days 03:00')", "code": 5007, "arg": $(ms '-2 days 03:00:04')},
            {"time": "$(at '-2 hours')", "code": 5006, "arg": $(ms '-2 hours')}],
      "2": [{"time": "$(at '-2 days 09:15')", "code": 5016, "arg": 1},
            {"time": "$(at '-2 days 09:47')", "code": 5017, "arg": 1},
            {"time": "$(at '-1 day 18:00')", "code": 5020, "arg": 48213}],
      "3": [{"time": "$(at '-1 day 14:38')", "code": 5004, "arg": 41}],
      "4": [{"time": "$(at '-1 day 21:12')", "code": 3001, "arg": 3},
            {"time": "$(at '-1 day 21:30')", "code": 3002, "arg": 3}],
      "5": [{"time": "$(at '-4 days 12:00')", "code": 5005, "arg": 0}],
      "6": [{"time": "$(at '-1 day 17:05')", "code": 3026, "arg": 1},
            {"time": "$(at '-30 minutes')", "code": 3026, "arg": 1}]
    },
    "channels": [
      {"name": "COM0", "client": 1, "connected": true, "minAddress": 1, "maxAddress": 247,
       "incoming": 120448, "outgoing": 98304},
      {"name": "GPRS", "client": 0, "connected": false, "minAddress": 1, "maxAddress": 65535,
       "incoming": 5242880, "outgoing": 1048576}
    ],
    "stateText": "GPRS: подключён\rСигнал: 20 из 31\rSIM: 1\rСвободно памяти: 250000 байт",
    "at": {"AT+CSQ": "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"}
  }
}
JSON
