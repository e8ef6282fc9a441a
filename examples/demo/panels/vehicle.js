// Vehicle and connectivity: what the car reads now, how an app's online connection is set up,
// the devices' mobile networks and what provisioning gave the head unit.
'use strict';

definePanel({
  name: 'vehicle',
  title: 'Vehicle and connectivity',
  embeds: [
    {id: 'vehicle-data', type: 'application/x-trv-bevplugin', hidden: true},
    {id: 'vehicle-connection', type: 'application/x-trv-connectiondataplugin', hidden: true},
    {id: 'vehicle-network', type: 'application/x-trv-networkanalysisplugin', hidden: true},
    {id: 'vehicle-provisioning', type: 'application/x-trv-provisioningplugin', hidden: true},
  ],
  run: async (panel) => {
    const car = document.getElementById('vehicle-data');
    const connection = document.getElementById('vehicle-connection');
    const network = document.getElementById('vehicle-network');
    const provisioning = document.getElementById('vehicle-provisioning');
    const near = (value, expected) => typeof value === 'number' &&
        Math.abs(value - expected) < 1e-6;

    // Vehicle data: each getter reads the car's value at the time of the call.
    const speed = car.GetSpeed();
    panel.check('speed', near(speed?.speed, 50), `${speed?.speed} km/h`);
    const outside = car.GetOutsideTemperature();
    panel.check('outside temperature', near(outside?.temperature, 15),
                `${outside?.temperature} °C`);
    const consumption = car.GetConsumptionHistory();
    panel.check('consumption', near(consumption?.consumption, 6.5) &&
                near(consumption?.consumptionAvg16, 7.2),
                `now ${consumption?.consumption}, average ${consumption?.consumptionAvg8} ` +
                `(8) and ${consumption?.consumptionAvg16} (16) l/100 km`);
    const tank = car.GetTankRange();
    panel.check('tank range', tank?.tankRange === 450,
                `${tank?.tankRange} km, tank level ${tank?.totalTankLevel}`);
    const signs = car.GetTrafficSigns();
    panel.check('traffic sign', signs?.sign1?.type === 50 && signs.sign1.position === 1,
                `sign type ${signs?.sign1?.type} at position ${signs?.sign1?.position}`);
    const vin = car.GetVIN();
    panel.check('vehicle identification number', vin === 'SIMULATED0000001', vin);

    // Connection data of app code 1, followed by a callback that hears every change.
    const statuses = [];
    const isUp = () => connection.getAppCodeStatus(1) !== null;
    const handle = await waitFor(isUp) &&
        connection.addNotificationForAppCodeStatus(1, (status) => statuses.push(status));
    const status = statuses[0];
    panel.check('app code 1 connection', handle === 0 && status?.connectionStatus === 2 &&
                status.costBearer === 1 && status.smcc === '262',
                `status ${status?.connectionStatus}, cost bearer ${status?.costBearer}, ` +
                `SIM ${status?.smcc}/${status?.smnc}, network ${status?.nmcc}/${status?.nmnc}`);
    const other = connection.getAppCodeStatus(2);
    panel.check('app code 2 connection', other?.connectionStatus === 0 && other.costBearer === 2,
                `status ${other?.connectionStatus}, cost bearer ${other?.costBearer}`);
    connection.removeNotificationForAppCodeStatus(handle);

    // The devices' mobile networks: the telematics unit once the device list has arrived.
    const unit = () => network.devicesNetworkInformation?.[1];
    await waitFor(() => unit()?.networkOperator.name !== '' && unit()?.signalStrength !== -1);
    const tcb = unit();
    panel.check('telematics unit network', tcb?.networkOperator.mcc === '262' &&
                tcb.isInEU6 === true && tcb.signalStrength === 3,
                `${tcb?.networkOperator.name} (${tcb?.networkOperator.mcc}/` +
                `${tcb?.networkOperator.mnc}), EU6 ${tcb?.isInEU6}, ` +
                `${tcb?.signalStrength} bars, registered ${tcb?.registerState}`);

    // Provisioning: states, the last attempt, online functions and the browser's parameters.
    await waitFor(() => provisioning.LastProvisioningDate !== null &&
                        provisioning.NetworkApplicationState !== null &&
                        provisioning.AvailableTelematicServices !== null);
    panel.check('provisioning states', provisioning.updateState === 0 &&
                provisioning.dataState === 0,
                `update ${provisioning.updateState}, data ${provisioning.dataState}, ` +
                `last ${provisioning.LastProvisioningDate}`);
    const functions = provisioning.NetworkApplicationState ?? {};
    const names = Object.keys(functions);
    panel.check('online functions', names.length === 32 && functions.WeatherInMap === 1,
                `${names.length} functions, weather in map ${functions.WeatherInMap}`);
    const services = provisioning.AvailableTelematicServices ?? [];
    panel.check('telematic services', services.length === 3,
                services.map((service) => service.serviceEnumId).join(', '));
    const config = await waitFor(() => provisioning.getBrowserProvisioning() !== null) &&
        provisioning.getBrowserProvisioning();
    panel.check('browser configuration', config?.appListUrl === 'https://apps.simulated/applist' &&
                config.mainAppDefaultRetry === 3,
                `${config?.appListUrl}, ${config?.mainAppDefaultRetry} retries every ` +
                `${config?.mainAppDefaultRetryTimeout} s, speed lock ${config?.speedLockVmax}`);
  },
});
