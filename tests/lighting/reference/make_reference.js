// Makes the independent sunrise and sunset reference that the lighting tests
// compare against. Needs the npm package suncalc at version 2 (version 1.x
// runs about 1.3 minutes late; the files here were made with 2.0.2):
//   mkdir -p /tmp/ref && (cd /tmp/ref && npm install suncalc@2)
//   NODE_PATH=/tmp/ref/node_modules node tests/lighting/reference/make_reference.js
// Writes sun.csv and places.csv next to this script.
'use strict';
const fs = require('fs');
const path = require('path');
const SunCalc = require('suncalc');

const suncalcVersion = JSON.parse(fs.readFileSync(
  path.join(path.dirname(require.resolve('suncalc')), 'package.json'), 'utf8')).version;
if (!suncalcVersion.startsWith('2.')) {
  throw new Error('suncalc 2.x is required, found ' + suncalcVersion);
}

const MS_PER_MINUTE = 60000;

function minutesSince(base, date) {
  return (date.getTime() - base) / MS_PER_MINUTE;
}

// The last event of one kind inside [dayStart, dayStart + 24 h), in minutes
// after dayStart, or '' when the day has none. Solar days near the UT day
// may put their event into it, so three of them are searched.
function lastEventInDay(dayStart, lat, lng, riseName, setName) {
  let rise = null;
  let set = null;
  for (let offset = -1; offset <= 1; ++offset) {
    const times = SunCalc.getTimes(new Date(dayStart + offset * 86400000 + 43200000), lat, lng);
    for (const [name, keep] of [[riseName, (m) => { if (rise === null || m > rise) rise = m; }],
                                 [setName, (m) => { if (set === null || m > set) set = m; }]]) {
      const t = times[name];
      if (t instanceof Date && !isNaN(t.getTime())) {
        const m = minutesSince(dayStart, t);
        if (m >= 0 && m < 1440) keep(m);
      }
    }
  }
  return { rise, set };
}

function fmt(x) { return x === null ? '' : x.toFixed(2); }

function daysOfYear(year, each) {
  for (let month = 0; month < 12; ++month) {
    const last = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
    for (let day = 1; day <= last; ++day) each(month, day, Date.UTC(year, month, day));
  }
}

// Sun: UT times at the Greenwich meridian, as the calculation is called.
// Flag U or D: no event in the day, the Sun above or below the sunrise
// altitude all day.
function makeSun() {
  const year = 2024;
  const latitudes = [-35, 0, 30, 45, 56, 60, 64, 66, 68, 70];
  const rows = ['lat,month,day,rise,set,flag'];
  for (const lat of latitudes) {
    daysOfYear(year, (month, day, start) => {
      const { rise, set } = lastEventInDay(start, lat, 0, 'sunrise', 'sunset');
      let flag = '';
      if (rise === null && set === null) {
        flag = SunCalc.getTimes(new Date(start + 43200000), lat, 0).alwaysUp ? 'U' : 'D';
      }
      rows.push([lat, month + 1, day, fmt(rise), fmt(set), flag].join(','));
    });
  }
  return rows.join('\n') + '\n';
}

// Places for the schedule generator: the morning end of twilight (sunrise
// when twilight is 0) and the evening start, in local time of the zone
// (plus an hour of summer time from the last Sunday of March to the last
// Sunday of October when asked), in minutes after local midnight.
const PLACES = [
  { name: 'moscow', lat: 56, lng: 37, zone: 3, twilight: 6, summer: true },
  { name: 'krasnodar', lat: 45, lng: 39, zone: 3, twilight: 0, summer: false },
  { name: 'novosibirsk', lat: 55, lng: 82, zone: 7, twilight: 3, summer: false },
];

function lastSunday(year, month) {
  const d = new Date(Date.UTC(year, month + 1, 0));
  return d.getUTCDate() - d.getUTCDay();
}

function makePlaces() {
  const year = 2025;
  const rows = ['place,month,day,off,on'];
  const summerStart = Date.UTC(year, 2, lastSunday(year, 2));
  const summerEnd = Date.UTC(year, 9, lastSunday(year, 9));
  for (const place of PLACES) {
    let riseName = 'sunrise';
    let setName = 'sunset';
    if (place.twilight > 0) {
      riseName = 'morning' + place.twilight;
      setName = 'evening' + place.twilight;
      SunCalc.addTime(-place.twilight, riseName, setName);
    }
    daysOfYear(year, (month, day, utcMidnight) => {
      const summer = place.summer && utcMidnight >= summerStart && utcMidnight < summerEnd ? 1 : 0;
      const localMidnight = utcMidnight - (place.zone + summer) * 3600000;
      const { rise, set } = lastEventInDay(localMidnight, place.lat, place.lng, riseName, setName);
      rows.push([place.name, month + 1, day, fmt(rise), fmt(set)].join(','));
    });
  }
  return rows.join('\n') + '\n';
}

fs.writeFileSync(path.join(__dirname, 'sun.csv'), makeSun());
fs.writeFileSync(path.join(__dirname, 'places.csv'), makePlaces());
