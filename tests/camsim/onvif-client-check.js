// Drives one camera of the simulator's ONVIF face with the npm package `onvif` (a client no
// one here wrote): reads, sets the clock, reboots. Prints one JSON line per step; the test
// that runs it compares them with the simulator's state.
//   node onvif-client-check.js MODULE_DIR DEVICE_URL USER PASSWORD SET_UTC_ISO
'use strict';

const [moduleDir, deviceUrl, username, password, setUtc] = process.argv.slice(2);
const { Cam } = require(require('path').join(moduleDir, 'node_modules', 'onvif'));
const url = new URL(deviceUrl);
const cam = new Cam({
    hostname: url.hostname,
    port: Number(url.port),
    path: url.pathname,
    username,
    password,
    timeout: 10000,
    autoconnect: false,
    preserveAddress: true,
});

function report(step, error, value) {
    console.log(JSON.stringify(error ? { step, error: String(error.message || error) } : { step, value }));
}

function call(step, method, ...args) {
    return new Promise((resolve) => {
        cam[method](...args, (error, value) => {
            report(step, error, value);
            resolve(!error);
        });
    });
}

(async () => {
    // Without autoconnect the client learns the clock offset from the first call and the
    // service addresses from the capabilities: both are open calls.
    await call('time', 'getSystemDateAndTime');
    await call('capabilities', 'getCapabilities');
    await call('information', 'getDeviceInformation');
    await call('interfaces', 'getNetworkInterfaces');
    await call('set-time', 'setSystemDateAndTime',
               { dateTime: new Date(setUtc), dateTimeType: 'Manual', daylightSavings: false });
    await call('time-after', 'getSystemDateAndTime');
    // This client sends SystemReboot to the DeviceIO service it learned; the simulated camera
    // offers no DeviceIO service (nothing but the device service), so that address is pointed at
    // the device service, where a camera takes SystemReboot.
    if (cam.uri && cam.uri.device && !cam.uri.deviceIO)
        cam.uri.deviceIO = cam.uri.device;
    await call('reboot', 'systemReboot');
})();
